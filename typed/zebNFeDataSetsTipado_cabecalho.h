/*
 * Describes each group as a table of rows, which macros expand into getters, setters, a copy and a
 * list of field names. A setter stores the value, turns it into text by the row's kind and writes
 * it at once to the current record, so objects and document are filled together. New on a
 * collection opens the record that the following setters fill; an item is therefore completed
 * before the next one is opened. Row order counts, because copies write and field lists are built
 * in that order.
 */
#pragma once
// The head of a typed note: identification with its referenced documents, issuer,
// tax-office issue, recipient, pick-up and delivery places, and the parties authorised to
// obtain the XML.
#include <memory>
#include <string>
#include <vector>

#include "typed/zebNFeDataSetsTipado_base.h"
#include "typed/zebNFeDataSetsTipado_grupos.h"

namespace zeb {

namespace tipado {
// These tables tie each enumerator to its written code, so the code does not depend on the
// enumerator's ordinal. A value with no entry is written as empty text, so a new enumerator needs
// a row here too. Codigo takes the table by reference as a template argument, which is why each
// one is a constant with static storage.
inline constexpr TCodigo kTpNF[] = {{tnEntrada, "0"}, {tnSaida, "1"}};
inline constexpr TCodigo kIdDest[] = {{doInterna, "1"}, {doInterestadual, "2"}, {doExterior, "3"}};
// The text is looked up, not computed: setting tpImp to tiNFCe finds the fifth entry and writes
// "4".
inline constexpr TCodigo kTpImp[] = {{tiSemGeracao, "0"},   {tiRetrato, "1"}, {tiPaisagem, "2"},
                                     {tiSimplificado, "3"}, {tiNFCe, "4"},    {tiMsgEletronica, "5"}};
// Codes start at "1" here, while kTpImp and kTpNF start at "0", so a position in one list says
// nothing about the code in another: teSVCRS is the seventh entry and writes "7".
inline constexpr TCodigo kTpEmis[] = {{teNormal, "1"}, {teContingencia, "2"}, {teSCAN, "3"},
                                      {teDPEC, "4"},   {teFSDA, "5"},         {teSVCAN, "6"},
                                      {teSVCRS, "7"},  {teSVCSP, "8"},        {teOffLine, "9"}};
inline constexpr TCodigo kTpAmb[] = {{taProducao, "1"}, {taHomologacao, "2"}};
inline constexpr TCodigo kFinNFe[] = {{fnNormal, "1"}, {fnComplementar, "2"}, {fnAjuste, "3"}, {fnDevolucao, "4"}};
// "0" is a code in its own right: cfNao is written to the field as "0" and is not left out.
inline constexpr TCodigo kIndFinal[] = {{cfNao, "0"}, {cfConsumidorFinal, "1"}};
// The codes jump from "5" to "9", so pcOutros, the seventh entry, writes "9". Deriving the code
// from the position would give a wrong value.
inline constexpr TCodigo kIndPres[] = {{pcNao, "0"},
                                       {pcPresencial, "1"},
                                       {pcInternet, "2"},
                                       {pcTeleatendimento, "3"},
                                       {pcEntregaDomicilio, "4"},
                                       {pcPresencialForaEstabelecimento, "5"},
                                       {pcOutros, "9"}};
inline constexpr TCodigo kIndIntermed[] = {{iiOperacaoSemIntermediador, "0"},
                                           {iiOperacaoEmSiteOuPlataformaDeTerceiros, "1"}};
inline constexpr TCodigo kProcEmi[] = {{peAplicativoContribuinte, "0"},
                                       {peAvulsaFisco, "1"},
                                       {peAvulsaContribuinte, "2"},
                                       {peContribuinteAplicativoFisco, "3"}};
// The codes mix digits and letters, so they have to stay text: ECFModRef2C writes "2C".
inline constexpr TCodigo kECFModRef[] = {
    {ECFModRefVazio, ""}, {ECFModRef2B, "2B"}, {ECFModRef2C, "2C"}, {ECFModRef2D, "2D"}};
inline constexpr TCodigo kCRT[] = {{crtSimplesNacional, "1"}, {crtSimplesExcessoReceita, "2"}, {crtRegimeNormal, "3"}};
// Not a plain sequence either: the third entry, inNaoContribuinte, writes "9" and not "3".
inline constexpr TCodigo kIndIEDest[] = {{inContribuinte, "1"}, {inIsento, "2"}, {inNaoContribuinte, "9"}};
}  // namespace tipado

// --- Identification and referenced documents -------------------------------------------

// The properties before and after the referenced documents (NFref).
#define ZEB_TIPADO_TIDE_1(P)                                                                \
    P(int, cUF, Inteiro, "cUF_B02", SetFcUF)                                                \
    P(int, cNF, Inteiro, "cNF_B03", SetFcNF)                                                \
    P(std::string, natOp, Texto, "natOp_B04", SetFnatOp)                                    \
    P(int, modelo, Inteiro, "mod_B06", SetFmodelo)                                          \
    P(int, serie, Inteiro, "serie_B07", SetFserie)                                          \
    P(int, nNF, Inteiro, "nNF_B08", SetFnNF)                                                \
    P(TDateTime, dhEmi, DataHora, "dhEmi_B09", SetFdhEmi)                                   \
    P(TDateTime, dhSaiEnt, DataHora, "dhSaiEnt_B10", SetFdhSaiEnt)                          \
    P(TTipoNFe, tpNF, Codigo<tipado::kTpNF>, "tpNF_B11", SetFtpNF)                          \
    P(TDestinoOperacao, idDest, Codigo<tipado::kIdDest>, "idDest_B11a", SetFidDest)         \
    P(int, cMunFG, Inteiro, "cMunFG_B12", SetFcMunFG)
// Starts where the referenced documents end, so that TIde::Assign can copy NFref between the
// halves. The three date-and-time properties of the two halves append the configured time zone
// when set, and their setters throw if it is invalid. cDV is written as given; nothing here
// computes it from the other fields.
#define ZEB_TIPADO_TIDE_2(P)                                                                \
    P(TTipoImpressao, tpImp, Codigo<tipado::kTpImp>, "tpImp_B21", SetFtpImp)                \
    P(TTipoEmissao, tpEmis, Codigo<tipado::kTpEmis>, "tpEmis_B22", SetFtpEmis)              \
    P(int, cDV, Inteiro, "cDV_B23", SetFcDV)                                                \
    P(TTipoAmbiente, tpAmb, Codigo<tipado::kTpAmb>, "tpAmb_B24", SetFtpAmb)                 \
    P(TFinalidadeNFe, finNFe, Codigo<tipado::kFinNFe>, "finNFe_B25", SetFfinNFe)            \
    P(TConsumidorFinal, indFinal, Codigo<tipado::kIndFinal>, "indFinal_B25a", SetFindFinal) \
    P(TPresencaComprador, indPres, Codigo<tipado::kIndPres>, "indPres_B25b", SetFindPres)   \
    P(TIndIntermed, indIntermed, Codigo<tipado::kIndIntermed>, "indIntermed_B25c", SetIndIntermed) \
    P(TProcessoEmissao, procEmi, Codigo<tipado::kProcEmi>, "procEmi_B26", SetFprocEmi)      \
    P(std::string, verProc, Texto, "verProc_B27", SetFverProc)                              \
    P(TDateTime, dhCont, DataHora, "dhCont_B28", SetFdhCont)                                \
    P(std::string, xJust, Texto, "xJust_B29", SetFxJust)
// The joined table generates the accessors and the field list, while Assign uses the halves. A row
// added to either half therefore reaches all three, whereas one added only here would be missed by
// Assign.
#define ZEB_TIPADO_TIDE(P) ZEB_TIPADO_TIDE_1(P) ZEB_TIPADO_TIDE_2(P)

// The model is padded to two digits, so 1 is written "01" and 55 stays "55", while the series and
// number get no zeros. CNPJ is plain text here and goes to its one field whatever its length,
// unlike CNPJCPF in the next table.
#define ZEB_TIPADO_TREFNF(P)                                                                \
    P(int, cUF, Inteiro, "cUF_BA04", SetFcUF)                                               \
    P(std::string, AAMM, Texto, "AAMM_BA05", SetFAAMM)                                      \
    P(std::string, CNPJ, Texto, "CNPJ_BA06", SetFCNPJ)                                      \
    P(int, modelo, InteiroDigitos<2>, "mod_BA07", SetFmod)                                  \
    P(int, serie, Inteiro, "serie_BA08", SetFserie)                                         \
    P(int, nNF, Inteiro, "nNF_BA09", SetFnNF)

// One property serves two fields: a CNPJCPF of 11 characters goes to CPF_BA14, any other length to
// CNPJ_BA13. Punctuation counts, so a CPF typed with its dots and dash has 14 characters and would
// be taken as a CNPJ. The model is text in this table and gets no padding: "4" is written as "4",
// so a leading zero must come with the value.
#define ZEB_TIPADO_TREFNFP(P)                                                               \
    P(int, cUF, Inteiro, "cUF_BA11", SetFcUF)                                               \
    P(std::string, AAMM, Texto, "AAMM_BA12", SetFAAMM)                                      \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_BA14">, "CNPJ_BA13", SetFCNPJCPF)                  \
    P(std::string, IE, Texto, "IE_BA15", SetFIE)                                            \
    P(std::string, modelo, Texto, "mod_BA16", SetFmod)                                      \
    P(int, serie, Inteiro, "serie_BA17", SetFserie)                                         \
    P(int, nNF, Inteiro, "nNF_BA18", SetFnNF)

// Both numbers are text, so leading zeros given by the caller are kept: "007" is written "007".
#define ZEB_TIPADO_TREFECF(P)                                                               \
    P(TECFModRef, modelo, Codigo<tipado::kECFModRef>, "mod_BA21", SetFmod)                  \
    P(std::string, nECF, Texto, "nECF_BA22", SetFnECF)                                      \
    P(std::string, nCOO, Texto, "nCOO_BA23", SetFnCOO)

// Only the item's own values are rows here; the three nested groups are added in the class and
// copied by its Assign. The keys are written as given, with no check of their length.
#define ZEB_TIPADO_TNFREFITEM(P)                                                            \
    P(std::string, refNFe, Texto, "refNFe_BA02", SetFrefNFe)                                \
    P(std::string, refCTe, Texto, "refCTe_BA19", SetFrefCTe)

// Generated from its table, so a new field is added as a row there and not in a class body.
ZEB_TIPADO_GRUPO_SIMPLES(TRefNF, ZEB_TIPADO_TREFNF)

ZEB_TIPADO_GRUPO_SIMPLES(TRefNFP, ZEB_TIPADO_TREFNFP)

ZEB_TIPADO_GRUPO_SIMPLES(TRefECF, ZEB_TIPADO_TREFECF)

// A referenced document: its fields and those of its RefNF, RefNFP or RefECF all go into
// the "NREF" record that its New opened.
class TNFrefCollectionItem {
    // The nested groups can share one record because their field names differ by suffix: cUF is
    // cUF_BA04 in RefNF and cUF_BA11 in RefNFP.
    ZEB_TIPADO_PROPRIEDADES(TNFrefCollectionItem, ZEB_TIPADO_TNFREFITEM)
    ZEB_TIPADO_COPIADO(TRefNF, RefNF, SetFRefNF)
    ZEB_TIPADO_COPIADO(TRefNFP, RefNFP, SetFRefNFP)
    ZEB_TIPADO_COPIADO(TRefECF, RefECF, SetFRefECF)
public:
    // Writes into the record that is current at the time of the call, which need not be the one
    // this item's New opened. Call it right after New, before another record is opened.
    void Assign(const TNFrefCollectionItem& Source);
};

// The inherited Assign shares the source's item objects and opens no "NREF" record, so a change
// made through one list is seen in the other. For items to reach the document, each is created
// with New and then filled or assigned.
class TNFrefCollection : public tipado::TColecao<TNFrefCollectionItem, &tipado::AbreGrupo<"NREF">> {};

class TIde {
    // NFref is not a row of the table, so CopiaValores and Campos leave it out.
    ZEB_TIPADO_PROPRIEDADES(TIde, ZEB_TIPADO_TIDE)
    ZEB_TIPADO_COPIADO(TNFrefCollection, NFref, SetFNFref)
public:
    // Copies the first half, the NFref list and the second half in that order. Every row is
    // written, even one never set in the source: an untouched int goes out as "0". The NFref items
    // are shared, not written again.
    void Assign(const TIde& Source);
};

// --- Addresses and places ---------------------------------------------------------------

// The address of issuer (group C) and recipient (group E): the same layout ids.
#define ZEB_TIPADO_ENDERECO(P, G)                                                           \
    P(std::string, xLgr, Texto, "xLgr_" #G "06", SetFxLgr)                                  \
    P(std::string, nro, Texto, "nro_" #G "07", SetFnro)                                     \
    P(std::string, xCpl, Texto, "xCpl_" #G "08", SetFxCpl)                                  \
    P(std::string, xBairro, Texto, "xBairro_" #G "09", SetFxBairro)                         \
    P(int, cMun, Inteiro, "cMun_" #G "10", SetFcMun)                                        \
    P(std::string, xMun, Texto, "xMun_" #G "11", SetFxMun)                                  \
    P(std::string, UF, Texto, "UF_" #G "12", SetFUF)                                        \
    P(int, CEP, InteiroDigitos<8>, "CEP_" #G "13", SetFCEP)                                 \
    P(int, cPais, Inteiro, "cPais_" #G "14", SetFcPais)                                     \
    P(std::string, xPais, Texto, "xPais_" #G "15", SetFxPais)                               \
    P(std::string, fone, Texto, "fone_" #G "16", SetFfone)
// The letter is turned into text and joined to its neighbours at compile time: with C, the street
// field becomes "xLgr_C06".
#define ZEB_TIPADO_TENDEREMIT(P) ZEB_TIPADO_ENDERECO(P, C)
// With E the same row gives "xLgr_E06". CEP is an int and loses its leading zeros, so it is padded
// back to eight digits: 1001000 is written "01001000".
#define ZEB_TIPADO_TENDERDEST(P) ZEB_TIPADO_ENDERECO(P, E)

// The pick-up (group F) and delivery (group G) places: the same layout ids.
#define ZEB_TIPADO_LOCAL(P, G)                                                              \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_" #G "02a">, "CNPJ_" #G "02", SetFCNPJCPF)         \
    P(std::string, xNome, Texto, "xNome_" #G "02b", SetFxNome)                              \
    P(std::string, xLgr, Texto, "xLgr_" #G "03", SetFxLgr)                                  \
    P(std::string, nro, Texto, "nro_" #G "04", SetFnro)                                     \
    P(std::string, xCpl, Texto, "xCpl_" #G "05", SetfxCpl)                                  \
    P(std::string, xBairro, Texto, "xBairro_" #G "06", SetFxBairro)                         \
    P(int, cMun, Inteiro, "cMun_" #G "07", SetFcMun)                                        \
    P(std::string, xMun, Texto, "xMun_" #G "08", SetFxMun)                                  \
    P(std::string, UF, Texto, "UF_" #G "09", SetFUF)                                        \
    P(int, CEP, InteiroDigitos<8>, "CEP_" #G "10", SetFCEP)                                 \
    P(int, cPais, Inteiro, "cPais_" #G "11", SetFcPais)                                     \
    P(std::string, xPais, Texto, "xPais_" #G "12", SetFxPais)                               \
    P(std::string, fone, Texto, "fone_" #G "13", SetFfone)                                  \
    P(std::string, email, Texto, "email_" #G "14", SetFemail)                               \
    P(std::string, IE, Texto, "IE_" #G "15", SetFIE)
// With F the document pair becomes CNPJ_F02 and CPF_F02a. The joined pieces form a single literal,
// which the CnpjCpf kind needs as its template argument.
#define ZEB_TIPADO_TRETIRADA(P) ZEB_TIPADO_LOCAL(P, F)
// The argument G happens to match the macro's parameter name; what is put in the text is the
// argument, giving "CNPJ_G02".
#define ZEB_TIPADO_TENTREGA(P) ZEB_TIPADO_LOCAL(P, G)

// Issuer and recipient addresses are separate classes despite their equal layout, because each
// setter has its field name fixed at compile time. The same holds for the pick-up and delivery
// places.
ZEB_TIPADO_GRUPO_SIMPLES(TenderEmit, ZEB_TIPADO_TENDEREMIT)

ZEB_TIPADO_GRUPO_SIMPLES(TenderDest, ZEB_TIPADO_TENDERDEST)

ZEB_TIPADO_GRUPO_SIMPLES(TRetirada, ZEB_TIPADO_TRETIRADA)

ZEB_TIPADO_GRUPO_SIMPLES(TEntrega, ZEB_TIPADO_TENTREGA)

// --- Issuer, tax-office issue, recipient ------------------------------------------------

// The properties before and after the address.
#define ZEB_TIPADO_TEMIT_1(P)                                                               \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_C02a">, "CNPJ_C02", SetFCNPJCPF)                   \
    P(std::string, xNome, Texto, "xNome_C03", SetFxNome)                                    \
    P(std::string, xFant, Texto, "xFant_C04", SetFxFant)
#define ZEB_TIPADO_TEMIT_2(P)                                                               \
    P(std::string, IE, Texto, "IE_C17", SetFIE)                                             \
    P(std::string, IEST, Texto, "IEST_C18", SetFIEST)                                       \
    P(std::string, IM, Texto, "IM_C19", SetFIM)                                             \
    P(std::string, CNAE, Texto, "CNAE_C20", SetFCNAE)                                       \
    P(TCRT, CRT, Codigo<tipado::kCRT>, "CRT_C21", SetFCRT)
#define ZEB_TIPADO_TEMIT(P) ZEB_TIPADO_TEMIT_1(P) ZEB_TIPADO_TEMIT_2(P)

#define ZEB_TIPADO_TAVULSA(P)                                                               \
    P(std::string, CNPJ, Texto, "CNPJ_D02", SetFCNPJ)                                       \
    P(std::string, xOrgao, Texto, "xOrgao_D03", SetFxOrgao)                                 \
    P(std::string, matr, Texto, "matr_D04", SetFmatr)                                       \
    P(std::string, xAgente, Texto, "xAgente_D05", SetFxAgente)                              \
    P(std::string, fone, Texto, "fone_D06", SetFfone)                                       \
    P(std::string, UF, Texto, "UF_D07", SetFUF)                                             \
    P(std::string, nDAR, Texto, "nDAR_D08", SetFnDAR)                                       \
    P(TDateTime, dEmi, Data, "dEmi_D09", SetFdEmi)                                          \
    P(TDecimal, vDAR, Decimal2_2, "vDAR_D10", SetFvDAR)                                     \
    P(std::string, repEmi, Texto, "repEmi_D11", SetFrepEmi)                                 \
    P(TDateTime, dPag, Data, "dPag_D12", SetFdPag)

#define ZEB_TIPADO_TDEST_1(P)                                                               \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_E03">, "CNPJ_E02", SetFCNPJCPF)                    \
    P(std::string, idEstrangeiro, Texto, "idEstrangeiro_E03a", SetFidEstrangeiro)           \
    P(std::string, xNome, Texto, "xNome_E04", SetFxNome)
#define ZEB_TIPADO_TDEST_2(P)                                                               \
    P(TIndIEDest, indIEDest, Codigo<tipado::kIndIEDest>, "indIEDest_E16a", SetFindIEDest)   \
    P(std::string, IE, Texto, "IE_E17", SetFIE)                                             \
    P(std::string, ISUF, Texto, "ISUF_E18", SetFISUF)                                       \
    P(std::string, IM, Texto, "IM_E18a", SetFIM)                                            \
    P(std::string, Email, Texto, "email_E19", SetFemail)
#define ZEB_TIPADO_TDEST(P) ZEB_TIPADO_TDEST_1(P) ZEB_TIPADO_TDEST_2(P)

class TEmit {
    // The address stands outside the table, so CopiaValores alone does not copy it; Assign does,
    // between xFant and IE.
    ZEB_TIPADO_PROPRIEDADES(TEmit, ZEB_TIPADO_TEMIT)
    ZEB_TIPADO_REFERENCIA(TenderEmit, EnderEmit, SetFenderEmit)
public:
    // The address's values are copied into the own address (the object stays).
    void Assign(const TEmit& Source);
};

// Its two dates use the date-only kind and so need no configured time zone. The amount keeps up to
// four decimals in the property but is written with two: 10.125 is read back as 10.125 and written
// "10.13".
ZEB_TIPADO_GRUPO_SIMPLES(TAvulsa, ZEB_TIPADO_TAVULSA)

class TDest {
    // CNPJCPF and idEstrangeiro are independent rows, and setting one does not clear the other.
    // When a recipient with only idEstrangeiro is copied, the empty CNPJCPF is still written, and
    // to CNPJ_E02, as its length is not 11.
    ZEB_TIPADO_PROPRIEDADES(TDest, ZEB_TIPADO_TDEST)
    ZEB_TIPADO_REFERENCIA(TenderDest, EnderDest, SetFEnderDest)
public:
    // Copies the rows up to xNome, then the address values into this object's own address, then
    // the rows from indIEDest on. Later changes to the source's address do not show here.
    void Assign(const TDest& Source);
};

// --- Parties authorised to obtain the XML -----------------------------------------------

#define ZEB_TIPADO_TAUTXMLITEM(P)                                                           \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_GA03">, "CNPJ_GA02", SetFCNPJCPF)

// Holds a single property, but its field list has two names, CNPJ_GA02 and CPF_GA03, since the
// length of the value chooses between them. Each New on the collection opens one "autXML" record,
// so there is one record for each party.
ZEB_TIPADO_GRUPO_SIMPLES(TautXMLCollectionItem, ZEB_TIPADO_TAUTXMLITEM)

class TautXMLCollection : public tipado::TColecao<TautXMLCollectionItem, &tipado::AbreGrupo<"autXML">> {};

}  // namespace zeb
