/*
 * Describes the typed item classes as tables: a P row gives a property's C++ type, its name, its
 * conversion, the field key and the setter's name, and the class macros expand a table into a
 * class's members. Collections are bound at compile time to the function that opens their record,
 * so adding an item and filling it are separate steps. An item holds a product and its taxes, the
 * product holds its groups, and the Assign methods walk down that tree in a fixed order, because
 * values belong to the record that is current when they are set.
 */
#pragma once
// The items of a typed note: the item collection, the product with its specific groups
// (vehicle, medicines, arms, fuel, batches, import declarations, NVE, export) and the
// item's taxes. Det.New opens an item in every item group; each repeated sub-group opens
// its own record with its collection's New, and an item is filled after its own New.
#include <memory>
#include <string>

#include "typed/zebNFeDataSetsTipado_base.h"
#include "typed/zebNFeDataSetsTipado_grupos.h"
#include "typed/zebNFeDataSetsTipado_impostos.h"

namespace zeb {

namespace tipado {
// Each entry pairs an enumerator with its text code, and the Codigo conversion takes the whole
// table as its template argument. The pairing is explicit, so neither the enumerator's value nor
// the entry's position has to match the code.
inline constexpr TCodigo kIndTot[] = {{itSomaTotalNFe, "1"}, {itNaoSomaTotalNFe, "0"}};
// TProd's constructor starts indEscala at ieNenhum, so that third state needs its own entry here
// just as the two real answers do.
inline constexpr TCodigo kIndEscala[] = {{ieRelevante, "S"}, {ieNaoRelevante, "N"}, {ieNenhum, ""}};
// Codes do not follow the position: toOutros is last but has "0". kCondVeic starts at "1" and
// kTpArma at "0", so no common offset would replace these tables.
inline constexpr TCodigo kTpOP[] = {
    {toVendaConcessionaria, "1"}, {toFaturamentoDireto, "2"}, {toVendaDireta, "3"}, {toOutros, "0"}};
inline constexpr TCodigo kCondVeic[] = {{cvAcabado, "1"}, {cvInacabado, "2"}, {cvSemiAcabado, "3"}};
inline constexpr TCodigo kTpArma[] = {{taUsoPermitido, "0"}, {taUsoRestrito, "1"}};
// Codes here reach two digits, so a lookup must compare the whole text: "1" is also the beginning
// of "10", "11" and "12".
inline constexpr TCodigo kTpViaTransp[] = {
    {tvMaritima, "1"},  {tvFluvial, "2"},    {tvLacustre, "3"},       {tvAerea, "4"},
    {tvPostal, "5"},    {tvFerroviaria, "6"}, {tvRodoviaria, "7"},    {tvConduto, "8"},
    {tvMeiosProprios, "9"}, {tvEntradaSaidaFicta, "10"}, {tvCourier, "11"}, {tvHandcarry, "12"}};
inline constexpr TCodigo kTpIntermedio[] = {{tiContaPropria, "1"}, {tiContaOrdem, "2"}, {tiEncomenda, "3"}};

// Det.New: the document saves the open item and opens the next one.
void AbreItem();
// detExport.New: a "DETEXPORT" record, then an "EXPORTIND" record.
void AbreExportacao();
}  // namespace tipado

// --- Repeated sub-groups of the product --------------------------------------------------

#define ZEB_TIPADO_TADIITEM(P)                                                              \
    P(int, nAdicao, Inteiro, "nAdicao_I26", SetFnAdicao)                                    \
    P(int, nSeqAdic, Inteiro, "nSeqAdic_I27", SetFnSeqAdic)                                 \
    P(std::string, cFabricante, Texto, "cFabricante_I28", SetFcFabricante)                  \
    P(TDecimal, vDescDI, Decimal2_2, "vDescDI_I29", SetFvDescDI)                            \
    P(std::string, nDraw, Texto, "nDraw_I29a", SetFnDraw)

// The property name and the field key are independent: nDi goes with "nDI_I19" and dDi with
// "dDI_I20". Renaming a property leaves the key alone, but a changed key points the property at
// another field.
#define ZEB_TIPADO_TDIITEM(P)                                                               \
    P(std::string, nDi, Texto, "nDI_I19", SetFnDi)                                          \
    P(TDateTime, dDi, Data, "dDI_I20", SetFdDi)                                             \
    P(std::string, xLocDesemb, Texto, "xLocDesemb_I21", SetFxLocDesemb)                     \
    P(std::string, UFDesemb, Texto, "UFDesemb_I22", SetFUFDesemb)                           \
    P(TDateTime, dDesemb, Data, "dDesemb_I23", SetFdDesemb)                                 \
    P(TTipoViaTransp, tpViaTransp, Codigo<tipado::kTpViaTransp>, "tpViaTransp_I23a", SetFtpViaTransp) \
    P(TDecimal, vAFRMM, Decimal2_2, "vAFRMM_I23b", SetFvAFRMM)                              \
    P(TTipoIntermedio, tpIntermedio, Codigo<tipado::kTpIntermedio>, "tpIntermedio_I23c", SetFtpIntermedio) \
    P(std::string, CNPJ, Texto, "CNPJ_I23d", SetFCNPJ)                                      \
    P(std::string, UFTerceiro, Texto, "UFTerceiro_I23e", SetFUFTerceiro)                    \
    P(std::string, cExportador, Texto, "cExportador_I24", SetFcExportador)

// The first four keys, "nLote_I81" to "dVal_I84", also appear in the medicine table, so both
// classes address the same fields of a batch; only cAgreg is reachable from here alone. A change
// to one of the shared rows has to be made in both tables.
#define ZEB_TIPADO_TRASTROITEM(P)                                                           \
    P(std::string, nLote, Texto, "nLote_I81", SetFnLote)                                    \
    P(TDecimal, qLote, Decimal3_3, "qLote_I82", SetFqLote)                                  \
    P(TDateTime, dFab, Data, "dFab_I83", SetFdFab)                                          \
    P(TDateTime, dVal, Data, "dVal_I84", SetFdVal)                                          \
    P(std::string, cAgreg, Texto, "cAgreg_I85", SetFcAgreg)

// A medicine writes the item's one "K" record and the current batch ("I80") record.
#define ZEB_TIPADO_TMEDITEM(P)                                                              \
    P(std::string, cProdANVISA, Texto, "cProdANVISA_K01a", SetFcProdANVISA)                 \
    P(std::string, xMotivoIsencao, Texto, "xMotivoIsencao_K01b", SetFxMotivoIsencao)        \
    P(std::string, nLote, Texto, "nLote_I81", SetFnLote)                                    \
    P(TDecimal, qLote, Decimal3_3, "qLote_I82", SetFqLote)                                  \
    P(TDateTime, dFab, Data, "dFab_I83", SetFdFab)                                          \
    P(TDateTime, dVal, Data, "dVal_I84", SetFdVal)                                          \
    P(TDecimal, vPMC, Decimal2_2, "vPMC_K06", SetFvPMC)

// nSerie and nCano are strings, which can hold letters and leading zeros that an int would lose.
// The vehicle table has an nSerie too, but under the key "nSerie_J10", so the two do not meet.
#define ZEB_TIPADO_TARMAITEM(P)                                                             \
    P(TTipoArma, tpArma, Codigo<tipado::kTpArma>, "tpArma_L02", SetFtpArma)                 \
    P(std::string, nSerie, Texto, "nSerie_L03", SetFnSerie)                                 \
    P(std::string, nCano, Texto, "nCano_L04", SetFnCano)                                    \
    P(std::string, descr, Texto, "descr_L05", SetFdescr)

// The setter's name is passed in, not derived from the property: here it is SetFNve, while the
// product's collection of the same name uses SetFNVE.
#define ZEB_TIPADO_TNVEITEM(P) P(std::string, NVE, Texto, "NVE_I05a", SetFNve)

// The rows carry a field key but no record name. AbreExportacao opens both records before an item
// is filled, so the four properties can be set without opening anything further.
#define ZEB_TIPADO_TDETEXPORTITEM(P)                                                        \
    P(std::string, nDraw, Texto, "nDraw_I51", SetFnDraw)                                    \
    P(std::string, nRE, Texto, "nRE_I53", SetFnRE)                                          \
    P(std::string, chNFe, Texto, "chNFe_I54", SetFchNFe)                                    \
    P(TDecimal, qExport, Decimal4_4, "qExport_I55", SetFqExport)

// These classes consist of their table alone. A class that also holds nested groups, such as
// TDICollectionItem or TComb, is written out below so that its Assign can copy those groups as
// well.
ZEB_TIPADO_GRUPO_SIMPLES(TAdiCollectionItem, ZEB_TIPADO_TADIITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TRastroCollectionItem, ZEB_TIPADO_TRASTROITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TmedCollectionItem, ZEB_TIPADO_TMEDITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TarmaCollectionItem, ZEB_TIPADO_TARMAITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TNVECollectionItem, ZEB_TIPADO_TNVEITEM)
ZEB_TIPADO_GRUPO_SIMPLES(TdetExportCollectionItem, ZEB_TIPADO_TDETEXPORTITEM)

class TAdiCollection : public tipado::TColecao<TAdiCollectionItem, &tipado::AbreGrupo<"ADI">> {};

// An import declaration; its additions are entered while its record is current.
class TDICollectionItem {
    ZEB_TIPADO_PROPRIEDADES(TDICollectionItem, ZEB_TIPADO_TDIITEM)
    ZEB_TIPADO_COPIADO(TAdiCollection, adi, SetFadi)
public:
    // The declaration's own values go first, while its record is the newest one. Additions open
    // "ADI" records and belong to the declaration that is current at that moment, so they have to
    // follow.
    void Assign(const TDICollectionItem& Source) {
        CopiaValores(Source);
        fadi->Assign(Source.adi());
    }
};

// The second template argument is the function the collection runs in New, and the text inside
// AbreGrupo is the record it opens. As a template argument it is fixed for the type and takes no
// room in the object.
class TDICollection : public tipado::TColecao<TDICollectionItem, &tipado::AbreGrupo<"DI">> {};
class TRastroCollection : public tipado::TColecao<TRastroCollectionItem, &tipado::AbreGrupo<"I80">> {};
// Medicines bring no record name of their own. The batch fields in their table need an "I80"
// record, and TRastroCollection is the collection that opens one, so the batch has to be opened
// before the medicine that describes it.
class TmedCollection : public tipado::TColecao<TmedCollectionItem, &tipado::NaoAbre> {};
class TarmaCollection : public tipado::TColecao<TarmaCollectionItem, &tipado::AbreGrupo<"L">> {};
class TNVECollection : public tipado::TColecao<TNVECollectionItem, &tipado::AbreGrupo<"NVE">> {};
// One New has to open two records here, which AbreGrupo with its single name does not express,
// hence the dedicated function.
class TdetExportCollection : public tipado::TColecao<TdetExportCollectionItem, &tipado::AbreExportacao> {};

// --- Vehicle and fuel --------------------------------------------------------------------

#define ZEB_TIPADO_TVEICPROD(P)                                                             \
    P(TTipoOperacao, tpOP, Codigo<tipado::kTpOP>, "tpOp_J02", SetFtpOP)                     \
    P(std::string, chassi, Texto, "chassi_J03", SetFchassi)                                 \
    P(std::string, cCor, Texto, "cCor_J04", SetFcCor)                                       \
    P(std::string, xCor, Texto, "xCor_J05", SetFxCor)                                       \
    P(std::string, pot, Texto, "pot_J06", SetFpot)                                          \
    P(std::string, Cilin, Texto, "cilin_J07", SetFCilin)                                    \
    P(std::string, pesoL, Texto, "pesoL_J08", SetFpesoL)                                    \
    P(std::string, pesoB, Texto, "pesoB_J09", SetFpesoB)                                    \
    P(std::string, nSerie, Texto, "nSerie_J10", SetFnSerie)                                 \
    P(std::string, tpComb, Texto, "tpComb_J11", SetFtpComb)                                 \
    P(std::string, nMotor, Texto, "nMotor_J12", SetFnMotor)                                 \
    P(std::string, CMT, Texto, "CMT_J13", SetFCMT)                                          \
    P(std::string, dist, Texto, "dist_J14", SetFdist)                                       \
    P(int, anoMod, Inteiro, "anoMod_J16", SetFanoMod)                                       \
    P(int, anoFab, Inteiro, "anoFab_J17", SetFanoFab)                                       \
    P(std::string, tpPint, Texto, "tpPint_J18", SetFtpPint)                                 \
    P(int, tpVeic, Inteiro, "tpVeic_J19", SetFtpVeic)                                       \
    P(int, espVeic, Inteiro, "espVeic_J20", SetFespVeic)                                    \
    P(std::string, VIN, Texto, "VIN_J21", SetFVIN)                                          \
    P(TCondicaoVeiculo, condVeic, Codigo<tipado::kCondVeic>, "condVeic_J22", SetFcondVeic)  \
    P(std::string, cMod, Texto, "cMod_J23", SetFcMod)                                       \
    P(std::string, cCorDENATRAN, Texto, "cCorDENATRAN_J24", SetFcCorDENATRAN)               \
    P(int, lota, Inteiro, "lota_J25", SetFlota)                                             \
    P(int, tpRest, Inteiro, "tpRest_J26", SetFtpRest)

// The properties are all single values, so Assign can come straight from the table. The class is
// spelled out only to add the fuel description, which is worked out from tpComb at each call and
// never stored, so it follows every change of the code.
class TveicProd {
    ZEB_TIPADO_PROPRIEDADES(TveicProd, ZEB_TIPADO_TVEICPROD)
    ZEB_TIPADO_ASSIGN_DA_TABELA(TveicProd)
public:
    // The fuel's description for the codes 1 to 18; any other tpComb as it is.
    std::string CombDescricao() const { return getCombDescricao(); }
    std::string getCombDescricao() const;
};

// Conversions differ from row to row: qBCProd uses Decimal0_4 while vAliqProd next to it uses
// Decimal4_4. When a row is copied to make a new one, its conversion has to be chosen again along
// with its key.
#define ZEB_TIPADO_TCIDE(P)                                                                 \
    P(TDecimal, qBCProd, Decimal0_4, "qBCProd_LA08", SetFqBCProd)                           \
    P(TDecimal, vAliqProd, Decimal4_4, "vAliqProd_LA09", SetFvAliqProd)                     \
    P(TDecimal, vCIDE, Decimal2_2, "vCIDE_LA10", SetFvCIDE)

// The opening and closing readings are stored as two separate values; nothing here compares them
// or works out the difference, so a caller that needs the volume has to subtract them itself.
#define ZEB_TIPADO_TENCERRANTE(P)                                                           \
    P(int, nBico, Inteiro, "nBico_LA12", SetFnBico)                                         \
    P(int, nBomba, Inteiro, "nBomba_LA13", SetFnBomba)                                      \
    P(int, nTanque, Inteiro, "nTanque_LA14", SetFnTanque)                                   \
    P(TDecimal, vEncIni, Decimal3_3, "vEncIni_LA15", SetFvEncIni)                           \
    P(TDecimal, vEncFin, Decimal3_3, "vEncFin_LA16", SetFvEncFin)

ZEB_TIPADO_GRUPO_SIMPLES(TCIDE, ZEB_TIPADO_TCIDE)
ZEB_TIPADO_GRUPO_SIMPLES(Tencerrante, ZEB_TIPADO_TENCERRANTE)

#define ZEB_TIPADO_TCOMB(P)                                                                 \
    P(int, cProdANP, Inteiro, "cProdANP_LA02", SetFcProdANP)                                \
    P(std::string, descANP, Texto, "descANP_LA03", SetFdescANP)                             \
    P(TDecimal, pGLP, Decimal4_4, "pGLP_LA03a", SetFpGLP)                                   \
    P(TDecimal, pGNn, Decimal4_4, "pGNn_LA03b", SetFpGNn)                                   \
    P(TDecimal, pGNi, Decimal4_4, "pGNi_LA03c", SetFpGNi)                                   \
    P(TDecimal, vPart, Decimal2_2, "vPart_LA03d", SetFvPart)                                \
    P(std::string, CODIF, Texto, "CODIF_LA04", SetFCODIF)                                   \
    P(TDecimal, qTemp, Decimal4_4, "qTemp_LA05", SetFqTemp)                                 \
    P(std::string, UFcons, Texto, "UFCons_LA06", SetFUFcons)

class TComb {
    // CIDE and encerrante are single objects, not collections, so a fuel group has one of each and
    // there is no New to call before filling them.
    ZEB_TIPADO_PROPRIEDADES(TComb, ZEB_TIPADO_TCOMB)
    ZEB_TIPADO_COPIADO(TCIDE, CIDE, SetFCIDE)
    ZEB_TIPADO_COPIADO(Tencerrante, encerrante, SetFencerrante)
public:
    // Values, CIDE and encerrante are copied in the order of their keys: LA02 to LA06, then LA08
    // to LA10, then LA12 to LA16. A further nested group needs its own line here, since
    // CopiaValores covers the table's rows only.
    void Assign(const TComb& Source) {
        CopiaValores(Source);
        fCIDE->Assign(Source.CIDE());
        fencerrante->Assign(Source.encerrante());
    }
};

// --- Product and item ----------------------------------------------------------------------

// The product's value properties in table order, cut where its Assign order differs.
#define ZEB_TIPADO_TPROD_1(P) P(int, nItem, Inteiro, "nItem_H02", SetFnItem)
// cProd stands alone because the copy begins with it and only then takes nItem from the first
// piece.
#define ZEB_TIPADO_TPROD_2(P) P(std::string, cProd, Texto, "cProd_I02", SetFcProd)
// This piece ends at NCM because the NVE collection is copied right after it.
#define ZEB_TIPADO_TPROD_3(P)                                                               \
    P(std::string, cEAN, Texto, "cEAN_I03", SetFcEAN)                                       \
    P(std::string, xProd, Texto, "xProd_I04", SetFxProd)                                    \
    P(std::string, NCM, Texto, "NCM_I05", SetFNCM)
// vUnCom and vUnTrib are double, unlike the other decimal rows. A double guarantees 15 significant
// digits, so a price that uses ten decimals keeps five digits before the point, as in
// 12345.0123456789. The piece ends at IndTot because the import declarations are copied next.
#define ZEB_TIPADO_TPROD_4(P)                                                               \
    P(std::string, EXTIPI, Texto, "EXTIPI_I06", SetFEXTIPI)                                 \
    P(std::string, CFOP, Texto, "CFOP_I08", SetFCFOP)                                       \
    P(std::string, uCom, Texto, "uCom_I09", SetFuCom)                                       \
    P(TDecimal, qCom, Decimal0_4, "qCom_I10", SetFqCom)                                     \
    P(double, vUnCom, Decimal0_10, "vUnCom_I10a", SetFvUnCom)                               \
    P(TDecimal, vProd, Decimal2_2, "vProd_I11", SetFvProd)                                  \
    P(std::string, cEANTrib, Texto, "cEANTrib_I12", SetFcEANTrib)                           \
    P(std::string, uTrib, Texto, "uTrib_I13", SetFuTrib)                                    \
    P(TDecimal, qTrib, Decimal0_4, "qTrib_I14", SetFqTrib)                                  \
    P(double, vUnTrib, Decimal0_10, "vUnTrib_I14a", SetFvUnTrib)                            \
    P(TDecimal, vFrete, Decimal2_2, "vFrete_I15", SetFvFrete)                               \
    P(TDecimal, vSeg, Decimal2_2, "vSeg_I16", SetFvSeg)                                     \
    P(TDecimal, vDesc, Decimal2_2, "vDesc_I17", SetFvDesc)                                  \
    P(TDecimal, vOutro, Decimal2_2, "vOutro_I17a", SetFvOutro)                              \
    P(TIndicadorTotal, IndTot, Codigo<tipado::kIndTot>, "indTot_I17b", SetFIndTot)
// Copied after the import declarations and before the export group, so joining it to a
// neighbouring piece would move one of those groups.
#define ZEB_TIPADO_TPROD_5(P)                                                               \
    P(std::string, xPed, Texto, "xPed_I60", SetFxPed)                                       \
    P(std::string, nItemPed, Texto, "nItemPed_I61", SetFnItemPed)
// Copied once the groups are done, directly after the fuel.
#define ZEB_TIPADO_TPROD_6(P)                                                               \
    P(std::string, nRECOPI, Texto, "nRECOPI_LB01", SetFnRECOPI)                             \
    P(std::string, nFCI, Texto, "nFCI_I70", SetFnFCI)
// The I05 keys would suggest a place beside NCM, but these rows are copied last. The number in a
// key is therefore no guide to the copy order.
#define ZEB_TIPADO_TPROD_7(P)                                                               \
    P(std::string, CEST, Texto, "CEST_I05c", SetFCEST)                                      \
    P(TIndEscala, indEscala, Codigo<tipado::kIndEscala>, "indEscala_I05d", SetFindEscala)   \
    P(std::string, CNPJFab, Texto, "CNPJFab_I05e", SetFCNPJFab)                             \
    P(std::string, cBenef, Texto, "cBenef_I05f", SetFcBenef)
// The complete table, used to declare the members. TProd::Assign expands the pieces one by one
// instead, so a new piece has to be added in both places: listed only here, its properties would
// exist but be left out of every copy.
#define ZEB_TIPADO_TPROD(P)                                                                 \
    ZEB_TIPADO_TPROD_1(P) ZEB_TIPADO_TPROD_2(P) ZEB_TIPADO_TPROD_3(P) ZEB_TIPADO_TPROD_4(P) \
    ZEB_TIPADO_TPROD_5(P) ZEB_TIPADO_TPROD_6(P) ZEB_TIPADO_TPROD_7(P)

class TProd {
    // The order of these declarations is not the copy order: rastro is declared before veicProd
    // and med, yet Assign copies it after both. TProd::Assign decides the sequence, and a new
    // group must be added there too.
    ZEB_TIPADO_PROPRIEDADES(TProd, ZEB_TIPADO_TPROD)
    ZEB_TIPADO_COPIADO(TDICollection, DI, SetFDI)
    ZEB_TIPADO_COPIADO(TNVECollection, NVE, SetFNVE)
    ZEB_TIPADO_COPIADO(TdetExportCollection, detExport, SetFdetExport)
    ZEB_TIPADO_COPIADO(TRastroCollection, rastro, SetFrastro)
    ZEB_TIPADO_COPIADO(TveicProd, veicProd, SetFveicProd)
    ZEB_TIPADO_COPIADO(TmedCollection, med, SetFmed)
    ZEB_TIPADO_COPIADO(TarmaCollection, arma, SetFarma)
    ZEB_TIPADO_COPIADO(TComb, comb, SetFcomb)
public:
    // Sets the field itself and not through SetFindEscala, so the starting state is in place
    // without going through the property's setter.
    TProd() { findEscala = ieNenhum; }
    // Written by hand in the source file because the groups are copied between the value pieces.
    // The target's item must already be open, since the values go to the current item.
    void Assign(const TProd& Source);
};

// These are the values that sit on the item itself, outside both product and taxes; their keys, UA
// and V, come after those of the product.
#define ZEB_TIPADO_TDETITEM(P)                                                              \
    P(TDecimal, pDevol, Decimal2_2, "pDevol_UA02", SetFpDevol)                              \
    P(TDecimal, vIPIDevol, Decimal2_2, "vIPIDevol_UA04", SetFvIPIDevol)                     \
    P(std::string, infAdProd, Texto, "infAdProd_V01", SetFinfAdProd)

class TDetCollectionItem {
    ZEB_TIPADO_REFERENCIA(TProd, Prod, SetFProd)
    ZEB_TIPADO_REFERENCIA(TImposto, Imposto, SetFImposto)
    ZEB_TIPADO_PROPRIEDADES(TDetCollectionItem, ZEB_TIPADO_TDETITEM)
public:
    // Product, taxes and then the item's own values: the reverse of TDICollectionItem and TComb,
    // which start with their own values. Calling CopiaValores first would put the return and
    // additional-information fields ahead of the product.
    void Assign(const TDetCollectionItem& Source) {
        fProd->Assign(Source.Prod());
        fImposto->Assign(Source.Imposto());
        CopiaValores(Source);
    }
};

// New saves the open item before it opens the next, so an item has to be complete by then. With
// items A and B, whatever is set after the second New goes to B, even if it was meant for A.
class TDetCollection : public tipado::TColecao<TDetCollectionItem, &tipado::AbreItem> {};

}  // namespace zeb
