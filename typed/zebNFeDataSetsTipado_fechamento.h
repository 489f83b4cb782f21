/*
 * Ties each property of a note's closing groups to a named dataset field and a conversion. The
 * tables are macros that take another macro P: ZEB_TIPADO_PROPRIEDADES runs a table to declare a
 * class's properties and ZEB_TIPADO_COPIA runs it to copy them, so one row serves both. Setting a
 * property writes its field, collections open a record through the function given to TColecao, and
 * Assign copies values and parts in a fixed order. Fields go into the record opened last, so one
 * item has to be filled before the next is added.
 */
#pragma once
// The closing groups of a typed note: totals, transport, billing, payment, additional
// information, export, purchase, sugar-cane supply, technical responsible, intermediary.
#include <memory>
#include <string>

#include "typed/zebNFeDataSetsTipado_base.h"
#include "typed/zebNFeDataSetsTipado_grupos.h"

namespace zeb {

// A forward declaration is enough, since TInfAdic only names a pointer to it and never uses the
// object.
class TNFe;

namespace tipado {
// Each entry pairs a member with the text stored for it, so a code does not depend on position:
// mfProprioDestinatario gives "4" and the next entry, mfSemFrete, gives "9". The array is inline
// constexpr so that Codigo<tipado::kModFrete>, which takes it as a template argument, names the
// same instantiation in every source file.
inline constexpr TCodigo kModFrete[] = {{mfContaEmitente, "0"},    {mfContaDestinatario, "1"},
                                        {mfContaTerceiros, "2"},   {mfProprioRemetente, "3"},
                                        {mfProprioDestinatario, "4"}, {mfSemFrete, "9"}};
// RTISSNenhum has a real code, "0", and not empty text, unlike the unset members of kTpIntegra and
// kIndPag.
inline constexpr TCodigo kCRegTrib[] = {{RTISSNenhum, "0"},          {RTISSMicroempresaMunicipal, "1"},
                                        {RTISSEstimativa, "2"},      {RTISSSociedadeProfissionais, "3"},
                                        {RTISSCooperativa, "4"},     {RTISSMEI, "5"},
                                        {RTISSMEEPP, "6"}};
// The codes are two-character texts, so the leading zero is part of them: fpDinheiro is "01", not
// "1". They leave gaps, going from "05" to "10" and from "19" to "90", so a code cannot be worked
// out from a member's place in the list.
inline constexpr TCodigo kTPag[] = {{fpDinheiro, "01"},
                                    {fpCheque, "02"},
                                    {fpCartaoCredito, "03"},
                                    {fpCartaoDebito, "04"},
                                    {fpCreditoLoja, "05"},
                                    {fpValeAlimentacao, "10"},
                                    {fpValeRefeicao, "11"},
                                    {fpValePresente, "12"},
                                    {fpValeCombustivel, "13"},
                                    {fpDuplicataMercantil, "14"},
                                    {fpBoletoBancario, "15"},
                                    {fpDepositoBancario, "16"},
                                    {fpPagamentoInstantaneoPIX, "17"},
                                    {fpTransferenciaBancariaCarteiraDigital, "18"},
                                    {fpProgramaFidelidadeCashbackCreditoVirtual, "19"},
                                    {fpSemPagamento, "90"},
                                    {fpOutro, "99"}};
// Empty text for tiNaoInformado keeps "not stated" apart from "2", the code of a payment stated as
// not integrated.
inline constexpr TCodigo kTpIntegra[] = {{tiNaoInformado, ""}, {tiPagIntegrado, "1"}, {tiPagNaoIntegrado, "2"}};
// Codes run without a gap from "01" to "27" and then jump to "99" for bcOutros, so a member's
// place in the list stops matching its code at the last entry.
inline constexpr TCodigo kTBand[] = {
    {bcVisa, "01"},       {bcMasterCard, "02"}, {bcAmericanExpress, "03"}, {bcSorocred, "04"},
    {bcDinersClub, "05"}, {bcElo, "06"},        {bcHipercard, "07"},       {bcAura, "08"},
    {bcCabal, "09"},      {bcAlelo, "10"},      {bcBanesCard, "11"},       {bcCalCard, "12"},
    {bcCredz, "13"},      {bcDiscover, "14"},   {bcGoodCard, "15"},        {bcGreenCard, "16"},
    {bcHiper, "17"},      {bcJcB, "18"},        {bcMais, "19"},            {bcMaxVan, "20"},
    {bcPolicard, "21"},   {bcRedeCompras, "22"}, {bcSodexo, "23"},         {bcValeCard, "24"},
    {bcVerocheque, "25"}, {bcVR, "26"},         {bcTicket, "27"},          {bcOutros, "99"}};
// ipNenhum maps to empty text and is the value a new TpagCollectionItem starts with. ipVista is
// "0", so a zero is a stated choice and not a missing one.
inline constexpr TCodigo kIndPag[] = {{ipVista, "0"}, {ipPrazo, "1"}, {ipOutras, "2"}, {ipNenhum, ""}};
// ipOutros belongs to this table and ipOutras to kIndPag. They differ by one letter and carry
// different codes, "9" and "2".
inline constexpr TCodigo kIndProc[] = {{ipSEFAZ, "0"},    {ipJusticaFederal, "1"}, {ipJusticaEstadual, "2"},
                                       {ipSecexRFB, "3"}, {ipOutros, "9"}};

// Dup.New: an instalment record through the document's billing operation.
void AbreCobranca();
}  // namespace tipado

// --- Totals ---------------------------------------------------------------------------------

#define ZEB_TIPADO_TICMSTOT(P)                                                              \
    P(TDecimal, vBC, Decimal2_2, "vBC_W03", SetFvBC)                                        \
    P(TDecimal, vICMS, Decimal2_2, "vICMS_W04", SetFvICMS)                                  \
    P(TDecimal, vICMSDeson, Decimal2_2, "vICMSDeson_W04a", SetFvICMSDeson)                  \
    P(TDecimal, vFCPUFDest, Decimal2_2, "vFCPUFDest_W04c", SetFvFCPUFDest)                  \
    P(TDecimal, vICMSUFDest, Decimal2_2, "vICMSUFDest_W04e", SetFvICMSUFDest)               \
    P(TDecimal, vICMSUFRemet, Decimal2_2, "vICMSUFRemet_W04g", SetFvICMSUFRemet)            \
    P(TDecimal, vFCP, Decimal2_2, "vFCP_W04h", SetFvFCP)                                    \
    P(TDecimal, vBCST, Decimal2_2, "vBCST_W05", SetFvBCST)                                  \
    P(TDecimal, vST, Decimal2_2, "vST_W06", SetFvST)                                        \
    P(TDecimal, vFCPST, Decimal2_2, "vFCPST_W06a", SetFvFCPST)                              \
    P(TDecimal, vFCPSTRet, Decimal2_2, "vFCPSTRet_W06b", SetFvFCPSTRet)                     \
    P(TDecimal, vProd, Decimal2_2, "vProd_W07", SetFvProd)                                  \
    P(TDecimal, vFrete, Decimal2_2, "vFrete_W08", SetFvFrete)                               \
    P(TDecimal, vSeg, Decimal2_2, "vSeg_W09", SetFvSeg)                                     \
    P(TDecimal, vDesc, Decimal2_2, "vDesc_W10", SetFvDesc)                                  \
    P(TDecimal, vII, Decimal2_2, "vII_W11", SetFvII)                                        \
    P(TDecimal, vIPI, Decimal2_2, "vIPI_W12", SetFvIPI)                                     \
    P(TDecimal, vIPIDevol, Decimal2_2, "vIPIDevol_W12a", SetFvIPIDevol)                     \
    P(TDecimal, vPIS, Decimal2_2, "vPIS_W13", SetFvPIS)                                     \
    P(TDecimal, vCOFINS, Decimal2_2, "vCOFINS_W14", SetFvCOFINS)                            \
    P(TDecimal, vOutro, Decimal2_2, "vOutro_W15", SetFvOutro)                               \
    P(TDecimal, vNF, Decimal2_2, "vNF_W16", SetFvNF)                                        \
    P(TDecimal, vTotTrib, Decimal2_2, "vTotTrib_W16a", SetFvTotTrib)

// Several names repeat those of ZEB_TIPADO_TICMSTOT and only the field suffix keeps them apart:
// vBC is vBC_W03 there and vBC_W19 here, vPIS is vPIS_W13 there and vPIS_W21 here. A row copied
// between the tables must get its own suffix, or it would write the other group's field.
#define ZEB_TIPADO_TISSQNTOT(P)                                                             \
    P(TDecimal, vServ, Decimal2_2, "vServ_W18", SetFvServ)                                  \
    P(TDecimal, vBC, Decimal2_2, "vBC_W19", SetFvBC)                                        \
    P(TDecimal, vISS, Decimal2_2, "vISS_W20", SetFvISS)                                     \
    P(TDecimal, vPIS, Decimal2_2, "vPIS_W21", SetFvPIS)                                     \
    P(TDecimal, vCOFINS, Decimal2_2, "vCOFINS_W22", SetFvCOFINS)                            \
    P(TDateTime, dCompet, Data, "dCompet_W22a", SetFdCompet)                                \
    P(TDecimal, vDeducao, Decimal2_2, "vDeducao_W22b", SetFvDeducao)                        \
    P(TDecimal, vOutro, Decimal2_2, "vOutro_W22c", SetFvOutro)                              \
    P(TDecimal, vDescIncond, Decimal2_2, "vDescIncond_W22d", SetFvDescIncond)               \
    P(TDecimal, vDescCond, Decimal2_2, "vDescCond_W22e", SetFvDescCond)                     \
    P(TDecimal, vISSRet, Decimal2_2, "vISSRet_W22f", SetFvISSRet)                           \
    P(TRegTribISSQN, cRegTrib, Codigo<tipado::kCRegTrib>, "cRegTrib_W22g", SetFcRegTrib)

// Each row names one field and one conversion, with no link between a base and its amount: a
// change to vBCIRRF leaves vIRRF as it was.
#define ZEB_TIPADO_TRETTRIB(P)                                                              \
    P(TDecimal, vRetPIS, Decimal2_2, "vRetPIS_W24", SetFvRetPIS)                            \
    P(TDecimal, vRetCOFINS, Decimal2_2, "vRetCOFINS_W25", SetFvRetCOFINS)                   \
    P(TDecimal, vRetCSLL, Decimal2_2, "vRetCSLL_W26", SetFvRetCSLL)                         \
    P(TDecimal, vBCIRRF, Decimal2_2, "vBCIRRF_W27", SetFvBCIRRF)                            \
    P(TDecimal, vIRRF, Decimal2_2, "vIRRF_W28", SetFvIRRF)                                  \
    P(TDecimal, vBCRetPrev, Decimal2_2, "vBCRetPrev_W29", SetFvBCRetPrev)                   \
    P(TDecimal, vRetPrev, Decimal2_2, "vRetPrev_W30", SetFvRetPrev)

// The macro closes the class itself, so these lines take no semicolon. Assign follows row order,
// so moving a row in a table also moves its write.
ZEB_TIPADO_GRUPO_SIMPLES(TICMSTot, ZEB_TIPADO_TICMSTOT)
ZEB_TIPADO_GRUPO_SIMPLES(TISSQNtot, ZEB_TIPADO_TISSQNTOT)
ZEB_TIPADO_GRUPO_SIMPLES(TretTrib, ZEB_TIPADO_TRETTRIB)

// The three totals are stored references (shared).
class TTotal {
    // Because the groups are held by shared_ptr, the implicit copy of a TTotal points at the same
    // three groups, and a change made through one copy shows in the other. Assign takes over the
    // values while the objects stay separate. Each macro ends in a private section, which is why
    // public: has to be stated again before Assign.
    ZEB_TIPADO_REFERENCIA(TICMSTot, ICMSTot, SetFICMSTot)
    ZEB_TIPADO_REFERENCIA(TISSQNtot, ISSQNtot, SetFISSQNtot)
    ZEB_TIPADO_REFERENCIA(TretTrib, retTrib, SetFretTrib)
public:
    // Copies into the groups already held instead of swapping pointers, so anyone who holds one of
    // this total's groups sees the new values.
    void Assign(const TTotal& Source) {
        fICMSTot->Assign(Source.ICMSTot());
        fISSQNtot->Assign(Source.ISSQNtot());
        fretTrib->Assign(Source.retTrib());
    }
};

// --- Transport --------------------------------------------------------------------------------

#define ZEB_TIPADO_TTRANSPORTA(P)                                                           \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_X05">, "CNPJ_X04", SetFCNPJCPF)                    \
    P(std::string, xNome, Texto, "xNome_X06", SetFxNome)                                    \
    P(std::string, IE, Texto, "IE_X07", SetFIE)                                             \
    P(std::string, xEnder, Texto, "xEnder_X08", SetFxEnder)                                 \
    P(std::string, xMun, Texto, "xMun_X09", SetFxMun)                                       \
    P(std::string, UF, Texto, "UF_X10", SetFUF)

#define ZEB_TIPADO_TRETTRANSP(P)                                                            \
    P(TDecimal, vServ, Decimal2_2, "vServ_X12", SetFvServ)                                  \
    P(TDecimal, vBCRet, Decimal2_2, "vBCRet_X13", SetFvBCRet)                               \
    P(TDecimal, pICMSRet, Decimal2_4, "pICMSRet_X14", SetFpICMSRet)                         \
    P(TDecimal, vICMSRet, Decimal2_2, "vICMSRet_X15", SetFvICMSRet)                         \
    P(std::string, CFOP, Texto, "CFOP_X16", SetFCFOP)                                       \
    P(int, cMunFG, Inteiro, "cMunFG_X17", SetFcMunFG)

#define ZEB_TIPADO_TVEICTRANSP(P)                                                           \
    P(std::string, placa, Texto, "placa_X19", SetFplaca)                                    \
    P(std::string, UF, Texto, "UF_X20", SetFUF)                                             \
    P(std::string, RNTC, Texto, "RNTC_X21", SetFRNTC)

// The rows have the names of ZEB_TIPADO_TVEICTRANSP but other fields: placa is placa_X19 for the
// vehicle and placa_X23 for a trailer. They therefore stay two tables and two classes, and a
// trailer item cannot be assigned from a TveicTransp.
#define ZEB_TIPADO_TREBOQUEITEM(P)                                                          \
    P(std::string, placa, Texto, "placa_X23", SetFplaca)                                    \
    P(std::string, UF, Texto, "UF_X24", SetFUF)                                             \
    P(std::string, RNTC, Texto, "RNTC_X25", SetFRNTC)

#define ZEB_TIPADO_TLACRESITEM(P) P(std::string, nLacre, Texto, "nLacre_X34", SetFnLacre)

// qVol is an int while nVol is text, despite the similar names. The two weights use Decimal3_3,
// not the Decimal2_2 of the money amounts.
#define ZEB_TIPADO_TVOLITEM(P)                                                              \
    P(int, qVol, Inteiro, "qVol_X27", SetFqVol)                                             \
    P(std::string, esp, Texto, "esp_X28", SetFesp)                                          \
    P(std::string, marca, Texto, "marca_X29", SetFmarca)                                    \
    P(std::string, nVol, Texto, "nVol_X30", SetFnVol)                                       \
    P(TDecimal, pesoL, Decimal3_3, "pesoL_X31", SetFpesoL)                                  \
    P(TDecimal, pesoB, Decimal3_3, "pesoB_X32", SetFpesoB)

// TTransporta has a single property, CNPJCPF, for two fields: its row names CNPJ_X04 and the
// conversion in that row names CPF_X05.
ZEB_TIPADO_GRUPO_SIMPLES(TTransporta, ZEB_TIPADO_TTRANSPORTA)
ZEB_TIPADO_GRUPO_SIMPLES(TretTransp, ZEB_TIPADO_TRETTRANSP)
ZEB_TIPADO_GRUPO_SIMPLES(TveicTransp, ZEB_TIPADO_TVEICTRANSP)
ZEB_TIPADO_GRUPO_SIMPLES(TreboqueCollectionItem, ZEB_TIPADO_TREBOQUEITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TLacresCollectionItem, ZEB_TIPADO_TLACRESITEM)

class TreboqueCollection : public tipado::TColecao<TreboqueCollectionItem, &tipado::AbreGrupo<"REBOQUE">> {};
// Seals are opened while their volume's record is current.
class TLacresCollection : public tipado::TColecao<TLacresCollectionItem, &tipado::AbreGrupo<"LACRE">> {};

// One volume with its list of seals. TLacresCollection has to be complete by this point, because
// ZEB_TIPADO_COPIADO creates the list with make_unique and calls its Assign inside the class body.
// For two volumes, add volume 1, then its seals, then volume 2: a seal added to volume 1 after
// that would be opened while volume 2 is current.
class TVolCollectionItem {
    ZEB_TIPADO_PROPRIEDADES(TVolCollectionItem, ZEB_TIPADO_TVOLITEM)
    ZEB_TIPADO_COPIADO(TLacresCollection, Lacres, SetFLacres)
public:
    // The values are written again into the current record, while the seals are taken over as a
    // list copy that opens no LACRE record.
    void Assign(const TVolCollectionItem& Source) {
        CopiaValores(Source);
        fLacres->Assign(Source.Lacres());
    }
};

// The opening function is a template argument, so the record kind is fixed by the type: a new item
// gets its VOL record without the caller naming it.
class TVolCollection : public tipado::TColecao<TVolCollectionItem, &tipado::AbreGrupo<"VOL">> {};

// Split from the second half so that TTransp::Assign can copy modFrete before the sub-groups, and
// vagao and balsa after them.
#define ZEB_TIPADO_TTRANSP_1(P) P(TModalidadeFrete, modFrete, Codigo<tipado::kModFrete>, "modFrete_X02", SetFmodFrete)
#define ZEB_TIPADO_TTRANSP_2(P)                                                             \
    P(std::string, vagao, Texto, "vagao_X25a", SetFvagao)                                   \
    P(std::string, balsa, Texto, "balsa_X25b", SetFbalsa)
// Serves the declaration only, as Assign runs the two halves itself. A new property must go into
// one of the halves, because a row added only here would be declared yet not copied.
#define ZEB_TIPADO_TTRANSP(P) ZEB_TIPADO_TTRANSP_1(P) ZEB_TIPADO_TTRANSP_2(P)

// The five parts are held by unique_ptr, so a TTransp has no implicit copy and its values pass
// through Assign. Writing a part, as with SetFVol, copies into the part already held, so a
// reference obtained earlier from Vol() stays valid.
class TTransp {
    ZEB_TIPADO_PROPRIEDADES(TTransp, ZEB_TIPADO_TTRANSP)
    ZEB_TIPADO_COPIADO(TTransporta, Transporta, SetFTransporta)
    ZEB_TIPADO_COPIADO(TretTransp, retTransp, SetFretTransp)
    ZEB_TIPADO_COPIADO(TveicTransp, veicTransp, SetFveicTransp)
    ZEB_TIPADO_COPIADO(TVolCollection, Vol, SetFVol)
    ZEB_TIPADO_COPIADO(TreboqueCollection, Reboque, SetFReboque)
public:
    // The order is modFrete, Transporta, retTransp, veicTransp, Vol, Reboque, vagao, balsa. It
    // differs from the declaration order, where vagao and balsa come straight after modFrete.
    void Assign(const TTransp& Source);
};

// --- Billing and payment ------------------------------------------------------------------

#define ZEB_TIPADO_TFAT(P)                                                                  \
    P(std::string, nFat, Texto, "nFat_Y03", SetFnFat)                                       \
    P(TDecimal, vOrig, Decimal2_2, "vOrig_Y04", SetFvOrig)                                  \
    P(TDecimal, vDesc, Decimal2_2, "vDesc_Y05", SetFvDesc)                                  \
    P(TDecimal, vLiq, Decimal2_2, "vLiq_Y06", SetFvLiq)

#define ZEB_TIPADO_TDUPITEM(P)                                                              \
    P(std::string, nDup, Texto, "nDup_Y08", SetFnDup)                                       \
    P(TDateTime, dVenc, Data, "dVenc_Y09", SetFdVenc)                                       \
    P(TDecimal, vDup, Decimal2_2, "vDup_Y10", SetFvDup)

// TFat's vDesc goes to vDesc_Y05 and TICMSTot's to vDesc_W10. The two are independent, and setting
// one does not set the other.
ZEB_TIPADO_GRUPO_SIMPLES(TFat, ZEB_TIPADO_TFAT)
ZEB_TIPADO_GRUPO_SIMPLES(TDupCollectionItem, ZEB_TIPADO_TDUPITEM)

class TDupCollection : public tipado::TColecao<TDupCollectionItem, &tipado::AbreCobranca> {};

// The two parts behave differently when written. SetFFat stores the given object, so the caller
// and the TCobr then share it, and a null pointer raises an error. SetDup copies the given list
// into the one already owned.
class TCobr {
    // This setter is named SetDup, without the F that follows Set in the other setters here.
    ZEB_TIPADO_REFERENCIA(TFat, Fat, SetFFat)
    ZEB_TIPADO_COPIADO(TDupCollection, Dup, SetDup)
public:
    // Fat's four values are written again, whereas Dup becomes a list copy that does not go
    // through AbreCobranca, so no instalment record is opened.
    void Assign(const TCobr& Source) {
        fFat->Assign(Source.Fat());
        fDup->Assign(Source.Dup());
    }
};

// The payment's properties, indPag last in the table and first in Assign.
#define ZEB_TIPADO_TPAGITEM_1(P)                                                            \
    P(TFormaPagamento, tPag, Codigo<tipado::kTPag>, "tPag_YA02", SetFtPag)                  \
    P(std::string, xPag, Texto, "xPag_YA02a", SetFxPag)                                     \
    P(TDecimal, vPag, Decimal2_2, "vPag_YA03", SetFvPag)                                    \
    P(TTpIntegra, tpIntegra, Codigo<tipado::kTpIntegra>, "tpIntegra_YA04a", SetFtpIntegra)  \
    P(std::string, CNPJ, Texto, "CNPJ_YA05", SetFCNPJ)                                      \
    P(TBandeiraCartao, tBand, Codigo<tipado::kTBand>, "tBand_YA06", SetFtBand)              \
    P(std::string, cAut, Texto, "cAut_YA07", SetFcAut)
// A table of its own, so that Assign can run it ahead of ZEB_TIPADO_TPAGITEM_1.
#define ZEB_TIPADO_TPAGITEM_2(P) P(TIndicadorPagamento, indPag, Codigo<tipado::kIndPag>, "indPag_YA01b", SetFindPag)
// A new payment property belongs in one of the two halves and not here, so that Assign copies it
// too.
#define ZEB_TIPADO_TPAGITEM(P) ZEB_TIPADO_TPAGITEM_1(P) ZEB_TIPADO_TPAGITEM_2(P)

class TpagCollectionItem {
    ZEB_TIPADO_PROPRIEDADES(TpagCollectionItem, ZEB_TIPADO_TPAGITEM)
public:
    // Sets the field directly instead of calling SetFindPag, so a new payment starts as ipNenhum
    // without writing anything. The name findPag is the usual f prefix on indPag and has nothing
    // to do with a search.
    TpagCollectionItem() { findPag = ipNenhum; }
    // Running the halves in reverse writes indPag_YA01b first, then tPag_YA02 through cAut_YA07.
    // An indPag left untouched in Source arrives as ipNenhum, whose code is empty text.
    void Assign(const TpagCollectionItem& Source) {
        ZEB_TIPADO_TPAGITEM_2(ZEB_TIPADO_COPIA)
        ZEB_TIPADO_TPAGITEM_1(ZEB_TIPADO_COPIA)
    }
};

#define ZEB_TIPADO_TPAG(P) P(TDecimal, vTroco, Decimal2_2, "vTroco_YA09", SetFvTroco)

// The payments and the change. Created, it writes the change "0.00" at once; its Assign
// copies the change only (the payments stay).
class TpagCollection : public tipado::TColecao<TpagCollectionItem, &tipado::AbreGrupo<"YA">> {
    // The change belongs to the payments as a whole, so it is a property of the list and not of an
    // item. This makes the class both a collection and a group with one value.
    ZEB_TIPADO_PROPRIEDADES(TpagCollection, ZEB_TIPADO_TPAG)
public:
    // Goes through the setter, so TDecimal(0) is converted by Decimal2_2 and stored during
    // construction. Creating the object therefore already changes the data.
    TpagCollection() { SetFvTroco(TDecimal(0)); }
    // Hides the list Assign inherited from TColecao, the one that TVolCollection uses. With three
    // payments in Source and none here, this list still has none afterwards; copying them needs an
    // explicit call to the base version.
    void Assign(const TpagCollection& Source) { CopiaValores(Source); }
};

// --- Additional information ---------------------------------------------------------------

#define ZEB_TIPADO_TOBSCONTITEM(P)                                                          \
    P(std::string, xCampo, Texto, "xCampo_Z05", SetFxCampo)                                 \
    P(std::string, xTexto, Texto, "xTexto_Z06", SetFxTexto)
// xCampo and xTexto also name the rows of ZEB_TIPADO_TOBSCONTITEM. Here they go to the Z08 and Z09
// fields instead of Z05 and Z06, so each list needs its own item class.
#define ZEB_TIPADO_TOBSFISCOITEM(P)                                                         \
    P(std::string, xCampo, Texto, "xCampo_Z08", SetFxCampo)                                 \
    P(std::string, xTexto, Texto, "xTexto_Z09", SetFxTexto)
#define ZEB_TIPADO_TPROCREFITEM(P)                                                          \
    P(std::string, nProc, Texto, "nProc_Z11", SetFnProc)                                    \
    P(TIndicadorProcesso, indProc, Codigo<tipado::kIndProc>, "indProc_Z12", SetFindProc)
// Both rows come before the three lists in Assign, so this table needs no split as
// ZEB_TIPADO_TTRANSP does.
#define ZEB_TIPADO_TINFADIC(P)                                                              \
    P(std::string, infAdFisco, Texto, "infAdFisco_Z02", SetFinfAdFisco)                     \
    P(std::string, infCpl, Texto, "infCpl_Z03", SetFinfCpl)

ZEB_TIPADO_GRUPO_SIMPLES(TobsContCollectionItem, ZEB_TIPADO_TOBSCONTITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TobsFiscoCollectionItem, ZEB_TIPADO_TOBSFISCOITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TprocRefCollectionItem, ZEB_TIPADO_TPROCREFITEM)

class TobsContCollection : public tipado::TColecao<TobsContCollectionItem, &tipado::AbreGrupo<"OBSCONT">> {};
class TobsFiscoCollection : public tipado::TColecao<TobsFiscoCollectionItem, &tipado::AbreGrupo<"OBSFISCO">> {};
// The record name has to match the fields its item writes: a PROCREF record takes nProc_Z11 and
// indProc_Z12.
class TprocRefCollection : public tipado::TColecao<TprocRefCollectionItem, &tipado::AbreGrupo<"PROCREF">> {};

// The three lists are created with the object and destroyed with it, so a reference taken from
// obsCont() must not outlive the TInfAdic.
class TInfAdic {
    ZEB_TIPADO_PROPRIEDADES(TInfAdic, ZEB_TIPADO_TINFADIC)
    ZEB_TIPADO_COPIADO(TobsContCollection, obsCont, SetFobsCont)
    ZEB_TIPADO_COPIADO(TobsFiscoCollection, obsFisco, SetFobsFisco)
    ZEB_TIPADO_COPIADO(TprocRefCollection, procRef, SetFprocRef)
public:
    // The owning note is not kept.
    explicit TInfAdic(TNFe* /*AOwner*/ = nullptr) {}
    // The two texts are written again; the lists are then copied without opening OBSCONT, OBSFISCO
    // or PROCREF records.
    void Assign(const TInfAdic& Source) {
        CopiaValores(Source);
        fobsCont->Assign(Source.obsCont());
        fobsFisco->Assign(Source.obsFisco());
        fprocRef->Assign(Source.procRef());
    }
};

// --- Export, purchase, sugar cane, technical responsible, intermediary --------------------

#define ZEB_TIPADO_TEXPORTA(P)                                                              \
    P(std::string, UFSaidaPais, Texto, "UFSaidaPais_ZA02", SetFUFSaidaPais)                 \
    P(std::string, xLocExporta, Texto, "xLocExporta_ZA03", SetFxLocExporta)                 \
    P(std::string, xLocDespacho, Texto, "xLocDespacho_ZA04", SetFxLocDespacho)
#define ZEB_TIPADO_TCOMPRA(P)                                                               \
    P(std::string, xNEmp, Texto, "xNEmp_ZB02", SetFxNEmp)                                   \
    P(std::string, xPed, Texto, "xPed_ZB03", SetFxPed)                                      \
    P(std::string, xCont, Texto, "xCont_ZB04", SetFxCont)
// qtde is a TDecimal while the totals in ZEB_TIPADO_TCANA_2 are double, though both use
// Decimal10_10. Adding up the days therefore needs a conversion before the result goes into
// qTotMes.
#define ZEB_TIPADO_TFORDIAITEM(P)                                                           \
    P(int, dia, Inteiro, "dia_ZC05", SetFdia)                                               \
    P(TDecimal, qtde, Decimal10_10, "qtde_ZC06", SetFqtde)
#define ZEB_TIPADO_TDEDUCITEM(P)                                                            \
    P(std::string, xDed, Texto, "xDed_ZC11", SetFxDed)                                      \
    P(TDecimal, vDed, Decimal2_2, "vDed_ZC12", SetFvDed)
// hashCSRT is taken as finished text: nothing in this table works it out from idCSRT, so the
// caller has to keep the two in step.
#define ZEB_TIPADO_TINFRESPTEC(P)                                                           \
    P(std::string, CNPJ, Texto, "CNPJ_ZD02", SetFCNPJ)                                      \
    P(std::string, xContato, Texto, "xContato_ZD04", SetFxContato)                          \
    P(std::string, email, Texto, "email_ZD05", SetFemail)                                   \
    P(std::string, fone, Texto, "fone_ZD06", SetFfone)                                      \
    P(int, idCSRT, Inteiro, "idCSRT_ZD08", SetFidCSRT)                                      \
    P(std::string, hashCSRT, Texto, "hashCSRT_ZD09", SetFhashCSRT)
// CNPJ also names a row for payments and for the technical responsible. Here it is CNPJ_YB02,
// against CNPJ_YA05 and CNPJ_ZD02.
#define ZEB_TIPADO_TINFINTERMED(P)                                                          \
    P(std::string, CNPJ, Texto, "CNPJ_YB02", SetFCNPJ)                                      \
    P(std::string, idCadIntTran, Texto, "idCadIntTran_YB03", SetFidCadIntTran)

// These classes have no parts of their own, so row order alone decides the order of their writes.
ZEB_TIPADO_GRUPO_SIMPLES(TExporta, ZEB_TIPADO_TEXPORTA)
ZEB_TIPADO_GRUPO_SIMPLES(TCompra, ZEB_TIPADO_TCOMPRA)
ZEB_TIPADO_GRUPO_SIMPLES(TForDiaCollectionItem, ZEB_TIPADO_TFORDIAITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TDeducCollectionItem, ZEB_TIPADO_TDEDUCITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TinfRespTec, ZEB_TIPADO_TINFRESPTEC)
ZEB_TIPADO_GRUPO_SIMPLES(TinfIntermed, ZEB_TIPADO_TINFINTERMED)

class TForDiaCollection : public tipado::TColecao<TForDiaCollectionItem, &tipado::AbreGrupo<"FORDIA">> {};
class TDeducCollection : public tipado::TColecao<TDeducCollectionItem, &tipado::AbreGrupo<"DEDUC">> {};

// The supply's properties around its two lists (daily quantities, deductions).
#define ZEB_TIPADO_TCANA_1(P)                                                               \
    P(std::string, safra, Texto, "safra_ZC02", SetFsafra)                                   \
    P(std::string, ref, Texto, "ref_ZC03", SetFref)
// A double cannot hold a value such as 0.1 exactly, so compare these totals with a tolerance and
// not with ==. They form a middle table because Assign copies them after fordia and before deduc.
#define ZEB_TIPADO_TCANA_2(P)                                                               \
    P(double, qTotMes, Decimal10_10, "qTotMes_ZC07", SetFqTotMes)                           \
    P(double, qTotAnt, Decimal10_10, "qTotAnt_ZC08", SetFqTotAnt)                           \
    P(double, qTotGer, Decimal10_10, "qTotGer_ZC09", SetFqTotGer)
// The amounts are not derived from the lists. With deductions of 10.00 and 15.00 in deduc, vTotDed
// keeps its old value until the caller sets it to 25.00.
#define ZEB_TIPADO_TCANA_3(P)                                                               \
    P(TDecimal, vFor, Decimal2_2, "vFor_ZC13", SetFvFor)                                    \
    P(TDecimal, vTotDed, Decimal2_2, "vTotDed_ZC14", SetFvTotDed)                           \
    P(TDecimal, vLiqFor, Decimal2_2, "vLiqFor_ZC15", SetFvLiqFor)
// Joins the three parts for the declaration, while TCana::Assign runs them one at a time with a
// list between each pair. A row added only here would be left out of the copy.
#define ZEB_TIPADO_TCANA(P) ZEB_TIPADO_TCANA_1(P) ZEB_TIPADO_TCANA_2(P) ZEB_TIPADO_TCANA_3(P)

// Both lists exist from construction, so fordia() and deduc() need no null check. Like TTransp,
// the class has no implicit copy because it owns its lists by unique_ptr.
class TCana {
    ZEB_TIPADO_PROPRIEDADES(TCana, ZEB_TIPADO_TCANA)
    ZEB_TIPADO_COPIADO(TForDiaCollection, fordia, SetFfordia)
    ZEB_TIPADO_COPIADO(TDeducCollection, deduc, SetFdeduc)
public:
    // Copies safra and ref, the fordia list, the three qTot values, the deduc list and then the
    // closing amounts, which keeps the writes in the order of the field suffixes.
    void Assign(const TCana& Source);
};

}  // namespace zeb
