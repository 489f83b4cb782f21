/*
 * Gives one item's taxes typed access to the dataset: setting a property converts the value,
 * through a code table or a decimal format, and writes it to the field named in the property's
 * row. TImposto creates its groups along with itself, so a caller reaches a field in steps such as
 * ICMS() and then SetFvBC. Writes follow the open record and not the object, so an item's taxes
 * have to be filled before the next item is opened. With items 1 and 2 open, a late write through
 * item 1's object lands in item 2's record.
 */
#pragma once
// The taxes of one item of a typed note: TImposto and its nine tax groups. Every write
// goes into the record of the item opened last.
#include <memory>
#include <string>

#include "typed/zebNFeDataSetsTipado_base.h"
#include "typed/zebNFeDataSetsTipado_grupos.h"

namespace zeb {

namespace tipado {
// There is no empty code: "0" is a stated origin, oeNacional, and not a missing one.
inline constexpr TCodigo kOrig[] = {{oeNacional, "0"},
                                    {oeEstrangeiraImportacaoDireta, "1"},
                                    {oeEstrangeiraAdquiridaBrasil, "2"},
                                    {oeNacionalConteudoImportacaoSuperior40, "3"},
                                    {oeNacionalProcessosBasicos, "4"},
                                    {oeNacionalConteudoImportacaoInferiorIgual40, "5"},
                                    {oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
                                    {oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
                                    {oeNacionalConteudoImportacaoSuperior70, "8"}};
// The monophasic CSTs 02, 15, 53 and 61 have their codes too: without them the item would
// carry no ICMS group at all.
inline constexpr TCodigo kCstIcms[] = {
    {cstVazio, ""},      {cst00, "00"},       {cst10, "10"},          {cst20, "20"},     {cst30, "30"},
    {cst40, "40"},       {cst41, "41"},       {cst45, "45"},          {cst50, "50"},     {cst51, "51"},
    {cst60, "60"},       {cst70, "70"},       {cst80, "80"},          {cst81, "81"},     {cst90, "90"},
    {cstICMSOutraUF, "90"}, {cstICMSSN, "SN"}, {cstPart10, "10"},     {cstPart90, "90"}, {cstRep41, "41"},
    {cstRep60, "60"},    {cst02, "02"},       {cst15, "15"},          {cst53, "53"},     {cst61, "61"}};
// csosnVazio is stored as "0", whereas cstVazio in kCstIcms is stored as empty text, so a test for
// "not set" on the stored value differs between the two fields.
inline constexpr TCodigo kCSOSN[] = {{csosnVazio, "0"},   {csosn101, "101"}, {csosn102, "102"}, {csosn103, "103"},
                                     {csosn201, "201"},   {csosn202, "202"}, {csosn203, "203"}, {csosn300, "300"},
                                     {csosn400, "400"},   {csosn500, "500"}, {csosn900, "900"}};
// Empty text for dbiNenhum keeps it apart from dbiMargemValorAgregado, whose code is "0".
inline constexpr TCodigo kModBC[] = {
    {dbiMargemValorAgregado, "0"}, {dbiPauta, "1"}, {dbiPrecoTabelado, "2"}, {dbiValorOperacao, "3"}, {dbiNenhum, ""}};
// Members with matching names have different codes in the two tables: MargemValorAgregado is "0"
// in kModBC and "4" here, and Pauta is "1" there and "5" here. The dbi and dbis members belong to
// separate types and must not be mixed.
inline constexpr TCodigo kModBCST[] = {{dbisPrecoTabelado, "0"}, {dbisListaNegativa, "1"},
                                       {dbisListaPositiva, "2"}, {dbisListaNeutra, "3"},
                                       {dbisMargemValorAgregado, "4"}, {dbisPauta, "5"}};
// Codes run from "1" to "12" and then jump to "16" and "90", so neither position nor arithmetic
// gives a code. mdiOutros is "9" and sits in the middle of the list, not at its end.
inline constexpr TCodigo kMotDesICMS[] = {
    {mdiTaxi, "1"},           {mdiDeficienteFisico, "2"},     {mdiProdutorAgropecuario, "3"},
    {mdiFrotistaLocadora, "4"}, {mdiDiplomaticoConsular, "5"}, {mdiAmazoniaLivreComercio, "6"},
    {mdiSuframa, "7"},        {mdiVendaOrgaosPublicos, "8"},  {mdiOutros, "9"},
    {mdiDeficienteCondutor, "10"}, {mdiDeficienteNaoCondutor, "11"}, {mdiOrgaoFomento, "12"},
    {mdiOlimpiadaRio2016, "16"}, {mdiSolicitadoFisco, "90"}};

// CSTs written as the two digits of their names.
#define ZEB_TIPADO_CST_IPI(X) X(00) X(49) X(50) X(99) X(01) X(02) X(03) X(04) X(05) X(51) X(52) X(53) X(54) X(55)
// One list serves both kCstPis and kCstCofins, so a code added here needs a pis member and a cof
// member with those digits, or the build fails. The digits are only pasted and quoted, not read as
// numbers, which is why 08 and 09, invalid as octal literals, can stand here.
#define ZEB_TIPADO_CST_PIS_COFINS(X)                                                        \
    X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(49) X(50) X(51) X(52) X(53) X(54) \
    X(55) X(56) X(60) X(61) X(62) X(63) X(64) X(65) X(66) X(67) X(70) X(71) X(72) X(73) X(74) \
    X(75) X(98) X(99)
// Makes one table entry from two digits: X(49) becomes {ipi49, "49"},. The ## joins the digits to
// the prefix and the # turns them into text, so 01 gives "01" with its zero kept. The trailing
// comma separates the entries.
#define ZEB_TIPADO_IPI(c) {ipi##c, #c},
#define ZEB_TIPADO_PIS(c) {pis##c, #c},
// The prefix is cof, not cofins: 75 gives {cof75, "75"}. The three helpers must stay defined until
// the tables below are built, because they are expanded there and not in the lists above.
#define ZEB_TIPADO_COF(c) {cof##c, #c},
// Expands to fourteen entries in list order, beginning {ipi00, "00"}, {ipi49, "49"}. The order is
// not numeric, so a search that assumes sorted codes would fail.
inline constexpr TCodigo kCstIpi[] = {ZEB_TIPADO_CST_IPI(ZEB_TIPADO_IPI)};
// Gives thirty-three entries, from {pis01, "01"} to {pis99, "99"}.
inline constexpr TCodigo kCstPis[] = {ZEB_TIPADO_CST_PIS_COFINS(ZEB_TIPADO_PIS)};
// Holds the same codes as kCstPis under cof members, since TCstPis and TCstCofins are separate
// types.
inline constexpr TCodigo kCstCofins[] = {ZEB_TIPADO_CST_PIS_COFINS(ZEB_TIPADO_COF)};
#undef ZEB_TIPADO_IPI
#undef ZEB_TIPADO_PIS
#undef ZEB_TIPADO_COF

// Codes start at "1" and none is empty, so the table has no entry for a value that was not stated.
inline constexpr TCodigo kIndISS[] = {{iiExigivel, "1"}, {iiNaoIncidencia, "2"}, {iiIsencao, "3"},
                                      {iiExportacao, "4"}, {iiImunidade, "5"}, {iiExigSuspDecisaoJudicial, "6"},
                                      {iiExigSuspProcessoAdm, "7"}};
// "No" is "2" and not "0", so the stored text cannot be read as a boolean.
inline constexpr TCodigo kIndIncentivo[] = {{iiSim, "1"}, {iiNao, "2"}};
}  // namespace tipado

// Assign writes in row order, which does not follow the field suffixes throughout: vICMSDeson_N28a
// comes after vICMSSTDest_N32, and vICMSOp_N16a comes after that. CST loses detail on its way to
// text, because kCstIcms gives several members one code: cst10 and cstPart10 both become "10", and
// cst90, cstPart90 and cstICMSOutraUF all become "90". Code that must tell these apart has to look
// at the member and not at the stored text.
#define ZEB_TIPADO_TICMS(P)                                                                 \
    P(TOrigemMercadoria, orig, Codigo<tipado::kOrig>, "orig_N11", SetForig)                 \
    P(TCstIcms, CST, Codigo<tipado::kCstIcms>, "CST_N12", SetFCST)                          \
    P(TCSOSNIcms, CSOSN, Codigo<tipado::kCSOSN>, "CSOSN_N12a", SetFCSOSN)                   \
    P(TDeterminacaoBaseIcms, modBC, Codigo<tipado::kModBC>, "modBC_N13", SetFmodBC)         \
    P(TDecimal, pRedBC, Decimal2_4, "pRedBC_N14", SetFpRedBC)                               \
    P(TDecimal, vBC, Decimal2_2, "vBC_N15", SetFvBC)                                        \
    P(TDecimal, pICMS, Decimal2_4, "pICMS_N16", SetFpICMS)                                  \
    P(TDecimal, vICMS, Decimal2_2, "vICMS_N17", SetFvICMS)                                  \
    P(TDeterminacaoBaseIcmsST, modBCST, Codigo<tipado::kModBCST>, "modBCST_N18", SetFmodBCST) \
    P(TDecimal, pMVAST, Decimal2_4, "pMVAST_N19", SetFpMVAST)                               \
    P(TDecimal, pRedBCST, Decimal2_4, "pRedBCST_N20", SetFpRedBCST)                         \
    P(TDecimal, vBCST, Decimal2_2, "vBCST_N21", SetFvBCST)                                  \
    P(TDecimal, pICMSST, Decimal2_4, "pICMSST_N22", SetFpICMSST)                            \
    P(TDecimal, vICMSST, Decimal2_2, "vICMSST_N23", SetFvICMSST)                            \
    P(std::string, UFST, Texto, "UFST_N24", SetFUFST)                                       \
    P(TDecimal, pBCOp, Decimal2_4, "pBCOp_N25", SetFpBCOp)                                  \
    P(TDecimal, vBCSTRet, Decimal2_2, "vBCSTRet_N26", SetFvBCSTRet)                         \
    P(TDecimal, vICMSSTRet, Decimal2_2, "vICMSSTRet_N27", SetFvICMSSTRet)                   \
    P(TMotivoDesoneracaoICMS, motDesICMS, Codigo<tipado::kMotDesICMS>, "motDesICMS_N28", SetFmotDesICMS) \
    P(TDecimal, pCredSN, Decimal2_4, "pCredSN_N29", SetFpCredSN)                            \
    P(TDecimal, vCredICMSSN, Decimal2_2, "vCredICMSSN_N30", SetFvCredICMSSN)                \
    P(TDecimal, vBCSTDest, Decimal2_2, "vBCSTDest_N31", SetFvBCSTDest)                      \
    P(TDecimal, vICMSSTDest, Decimal2_2, "vICMSSTDest_N32", SetFvICMSSTDest)                \
    P(TDecimal, vICMSDeson, Decimal2_2, "vICMSDeson_N28a", SetFvICMSDeson)                  \
    P(TDecimal, vICMSOp, Decimal2_2, "vICMSOp_N16a", SetFvICMSOp)                           \
    P(TDecimal, pDif, Decimal2_4, "pDif_N16b", SetFpDif)                                    \
    P(TDecimal, vICMSDif, Decimal2_2, "vICMSDif_N16c", SetFvICMSDif)                        \
    P(TDecimal, vBCFCP, Decimal2_2, "vBCFCP_N17a", SetFvBCFCP)                              \
    P(TDecimal, pFCP, Decimal2_4, "pFCP_N17b", SetFpFCP)                                    \
    P(TDecimal, vFCP, Decimal2_2, "vFCP_N17c", SetFvFCP)                                    \
    P(TDecimal, vBCFCPST, Decimal2_2, "vBCFCPST_N23a", SetFvBCFCPST)                        \
    P(TDecimal, pFCPST, Decimal2_4, "pFCPST_N23b", SetFpFCPST)                              \
    P(TDecimal, vFCPST, Decimal2_2, "vFCPST_N23d", SetFvFCPST)                              \
    P(TDecimal, vBCFCPSTRet, Decimal2_2, "vBCFCPSTRet_N27a", SetFvBCFCPSTRet)               \
    P(TDecimal, pFCPSTRet, Decimal2_4, "pFCPSTRet_N27b", SetFpFCPSTRet)                     \
    P(TDecimal, vFCPSTRet, Decimal2_2, "vFCPSTRet_N27d", SetFvFCPSTRet)                     \
    P(TDecimal, pST, Decimal2_4, "pST_N26a", SetFpST)                                       \
    P(TDecimal, pRedBCEfet, Decimal2_4, "pRedBCEfet_N34", SetFpRedBCEfet)                   \
    P(TDecimal, vBCEfet, Decimal2_2, "vBCEfet_N35", SetFvBCEfet)                            \
    P(TDecimal, pICMSEfet, Decimal2_4, "pICMSEfet_N36", SetFpICMSEfet)                      \
    P(TDecimal, vICMSEfet, Decimal2_2, "vICMSEfet_N37", SetFvICMSEfet)                      \
    P(TDecimal, vICMSSubstituto, Decimal2_2, "vICMSSubstituto_N26b", SetFvICMSSubstituto)

// The conversions differ row by row: qUnid and vUnid use Decimal0_4, the rate pIPI uses Decimal2_4
// and the amounts vBC and vIPI use Decimal2_2. A row copied as a model for a new one brings its
// format along.
#define ZEB_TIPADO_TIPI(P)                                                                  \
    P(std::string, CNPJProd, Texto, "CNPJProd_O03", SetFCNPJProd)                           \
    P(std::string, cSelo, Texto, "cSelo_O04", SetFcSelo)                                    \
    P(int, qSelo, Inteiro, "qSelo_O05", SetFqSelo)                                          \
    P(std::string, cEnq, Texto, "cEnq_O06", SetFcEnq)                                       \
    P(TCstIpi, CST, Codigo<tipado::kCstIpi>, "CST_O09", SetFCST)                            \
    P(TDecimal, vBC, Decimal2_2, "vBC_O10", SetFvBC)                                        \
    P(TDecimal, qUnid, Decimal0_4, "qUnid_O11", SetFqUnid)                                  \
    P(TDecimal, vUnid, Decimal0_4, "vUnid_O12", SetFvUnid)                                  \
    P(TDecimal, pIPI, Decimal2_4, "pIPI_O13", SetFpIPI)                                     \
    P(TDecimal, vIPI, Decimal2_2, "vIPI_O14", SetFvIPI)

// The property is vBc while its field is vBC_P02. C++ is case-sensitive, so callers write SetFvBc
// here and SetFvBC in TIPI or TPIS. The dataset name comes from the string and is not built from
// the property's name.
#define ZEB_TIPADO_TII(P)                                                                   \
    P(TDecimal, vBc, Decimal2_2, "vBC_P02", SetFvBc)                                        \
    P(TDecimal, vDespAdu, Decimal2_2, "vDespAdu_P03", SetFvDespAdu)                         \
    P(TDecimal, vII, Decimal2_2, "vII_P04", SetFvII)                                        \
    P(TDecimal, vIOF, Decimal2_2, "vIOF_P05", SetFvIOF)

// There are rows both for a base with a percentage (vBC, pPIS) and for a quantity with a unit
// value (qBCProd, vAliqProd). The table neither chooses between the two pairs nor works out vPIS
// from them; that is left to the caller.
#define ZEB_TIPADO_TPIS(P)                                                                  \
    P(TCstPis, CST, Codigo<tipado::kCstPis>, "CST_Q06", SetFCST)                            \
    P(TDecimal, vBC, Decimal2_2, "vBC_Q07", SetFvBC)                                        \
    P(TDecimal, pPIS, Decimal2_4, "pPIS_Q08", SetFpPIS)                                     \
    P(TDecimal, vPIS, Decimal2_2, "vPIS_Q09", SetFvPIS)                                     \
    P(TDecimal, qBCProd, Decimal0_4, "qBCProd_Q10", SetFqBCProd)                            \
    P(TDecimal, vAliqProd, Decimal0_4, "vAliqProd_Q11", SetFvAliqProd)

// Unlike ZEB_TIPADO_TPIS, this table has no CST row, and two names differ from it in case only:
// vBc and pPis here, vBC and pPIS there. vPIS is spelt alike in both but comes last here, after
// qBCProd and vAliqProd.
#define ZEB_TIPADO_TPISST(P)                                                                \
    P(TDecimal, vBc, Decimal2_2, "vBC_R02", SetFvBc)                                        \
    P(TDecimal, pPis, Decimal2_4, "pPIS_R03", SetFpPis)                                     \
    P(TDecimal, qBCProd, Decimal0_4, "qBCProd_R04", SetFqBCProd)                            \
    P(TDecimal, vAliqProd, Decimal0_4, "vAliqProd_R05", SetFvAliqProd)                      \
    P(TDecimal, vPIS, Decimal2_2, "vPIS_R06", SetFvPIS)

// The amount is written out of suffix order: vCOFINS_S11 comes before qBCProd_S09 and
// vAliqProd_S10. Sorting the rows by suffix would change the order of the writes in Assign.
#define ZEB_TIPADO_TCOFINS(P)                                                               \
    P(TCstCofins, CST, Codigo<tipado::kCstCofins>, "CST_S06", SetFCST)                      \
    P(TDecimal, vBC, Decimal2_2, "vBC_S07", SetFvBC)                                        \
    P(TDecimal, pCOFINS, Decimal2_4, "pCOFINS_S08", SetFpCOFINS)                            \
    P(TDecimal, vCOFINS, Decimal2_2, "vCOFINS_S11", SetFvCOFINS)                            \
    P(TDecimal, qBCProd, Decimal0_4, "qBCProd_S09", SetFqBCProd)                            \
    P(TDecimal, vAliqProd, Decimal0_4, "vAliqProd_S10", SetFvAliqProd)

// The spelling is not that of the PIS counterpart: the rows are vBC and pCOFINS, where
// ZEB_TIPADO_TPISST has vBc and pPis. The fields end in T02 to T06, so the same names in
// ZEB_TIPADO_TCOFINS stand for other data.
#define ZEB_TIPADO_TCOFINSST(P)                                                             \
    P(TDecimal, vBC, Decimal2_2, "vBC_T02", SetFvBC)                                        \
    P(TDecimal, pCOFINS, Decimal2_4, "pCOFINS_T03", SetFpCOFINS)                            \
    P(TDecimal, qBCProd, Decimal0_4, "qBCProd_T04", SetFqBCProd)                            \
    P(TDecimal, vAliqProd, Decimal0_4, "vAliqProd_T05", SetFvAliqProd)                      \
    P(TDecimal, vCOFINS, Decimal2_2, "vCOFINS_T06", SetFvCOFINS)

// vAliq is the one v row here that uses Decimal2_4, the format of the p rates in the other tables.
// cMunFG and cMun are separate ints with separate fields, U05 and U14. cListServ and cServico are
// texts, so a leading zero or a dot is part of the value. Names such as vBC and vOutro also occur
// in TISSQNtot, but setting them for an item does not add to that total.
#define ZEB_TIPADO_TISSQN(P)                                                                \
    P(TDecimal, vBC, Decimal2_2, "vBC_U02", SetFvBC)                                        \
    P(TDecimal, vAliq, Decimal2_4, "vAliq_U03", SetFvAliq)                                  \
    P(TDecimal, vISSQN, Decimal2_2, "vISSQN_U04", SetFvISSQN)                               \
    P(int, cMunFG, Inteiro, "cMunFG_U05", SetFcMunFG)                                       \
    P(std::string, cListServ, Texto, "cListServ_U06", SetFcListServ)                        \
    P(TDecimal, vDeducao, Decimal2_2, "vDeducao_U07", SetFvDeducao)                         \
    P(TDecimal, vOutro, Decimal2_2, "vOutro_U08", SetFvOutro)                               \
    P(TDecimal, vDescIncond, Decimal2_2, "vDescIncond_U09", SetFvDescIncond)                \
    P(TDecimal, vDescCond, Decimal2_2, "vDescCond_U10", SetFvDescCond)                      \
    P(TDecimal, vISSRet, Decimal2_2, "vISSRet_U11", SetFvISSRet)                            \
    P(TIndISS, indISS, Codigo<tipado::kIndISS>, "indISS_U12", SetFindISS)                   \
    P(std::string, cServico, Texto, "cServico_U13", SetFcServico)                           \
    P(int, cMun, Inteiro, "cMun_U14", SetFcMun)                                             \
    P(int, cPais, Inteiro, "cPais_U15", SetFcPais)                                          \
    P(std::string, nProcesso, Texto, "nProcesso_U16", SetFnProcesso)                        \
    P(TIndIncentivo, indIncentivo, Codigo<tipado::kIndIncentivo>, "indIncentivo_U17", SetFindIncentivo)

// pICMSInter uses Decimal2_2 although the other p rows here use Decimal2_4, a difference to keep
// when rows are edited. vFCPUFDest, vICMSUFDest and vICMSUFRemet have namesakes in TICMSTot with
// the W04c, W04e and W04g fields; these rows hold the item's values and do not feed the totals.
#define ZEB_TIPADO_TICMSUFDEST(P)                                                           \
    P(TDecimal, vBCUFDest, Decimal2_2, "vBCUFDest_NA03", SetFvBCUFDest)                     \
    P(TDecimal, vBCFCPUFDest, Decimal2_2, "vBCFCPUFDest_NA04", SetFvBCFCPUFDest)            \
    P(TDecimal, pFCPUFDest, Decimal2_4, "pFCPUFDest_NA05", SetFpFCPUFDest)                  \
    P(TDecimal, pICMSUFDest, Decimal2_4, "pICMSUFDest_NA07", SetFpICMSUFDest)               \
    P(TDecimal, pICMSInter, Decimal2_2, "pICMSInter_NA09", SetFpICMSInter)                  \
    P(TDecimal, pICMSInterPart, Decimal2_4, "pICMSInterPart_NA11", SetFpICMSInterPart)      \
    P(TDecimal, vFCPUFDest, Decimal2_2, "vFCPUFDest_NA13", SetFvFCPUFDest)                  \
    P(TDecimal, vICMSUFDest, Decimal2_2, "vICMSUFDest_NA15", SetFvICMSUFDest)               \
    P(TDecimal, vICMSUFRemet, Decimal2_2, "vICMSUFRemet_NA17", SetFvICMSUFRemet)

// These classes have to be complete before TImposto, because ZEB_TIPADO_REFERENCIA creates each
// group with make_shared inside the class body.
ZEB_TIPADO_GRUPO_SIMPLES(TICMS, ZEB_TIPADO_TICMS)
ZEB_TIPADO_GRUPO_SIMPLES(TIPI, ZEB_TIPADO_TIPI)
ZEB_TIPADO_GRUPO_SIMPLES(TII, ZEB_TIPADO_TII)
ZEB_TIPADO_GRUPO_SIMPLES(TPIS, ZEB_TIPADO_TPIS)
ZEB_TIPADO_GRUPO_SIMPLES(TPISST, ZEB_TIPADO_TPISST)
ZEB_TIPADO_GRUPO_SIMPLES(TCOFINS, ZEB_TIPADO_TCOFINS)
ZEB_TIPADO_GRUPO_SIMPLES(TCOFINSST, ZEB_TIPADO_TCOFINSST)
ZEB_TIPADO_GRUPO_SIMPLES(TISSQN, ZEB_TIPADO_TISSQN)
ZEB_TIPADO_GRUPO_SIMPLES(TICMSUFDest, ZEB_TIPADO_TICMSUFDEST)

#define ZEB_TIPADO_TIMPOSTO(P) P(TDecimal, vTotTrib, Decimal2_2, "vTotTrib_M02", SetFvTotTrib)

// The nine groups are stored references: writing one stores the given object (shared).
class TImposto {
    // Storing a group, as with SetFICMS, does not put its values into the current record;
    // ICMS().Assign(other) does write them. Two TImposto objects given the same group share it, so
    // a change made through one is seen through the other. To keep items apart, give each its own
    // group or use Assign.
    ZEB_TIPADO_PROPRIEDADES(TImposto, ZEB_TIPADO_TIMPOSTO)
    ZEB_TIPADO_REFERENCIA(TICMS, ICMS, SetFICMS)
    ZEB_TIPADO_REFERENCIA(TIPI, IPI, SetFIPI)
    ZEB_TIPADO_REFERENCIA(TII, II, SetFII)
    ZEB_TIPADO_REFERENCIA(TPIS, PIS, SetFPIS)
    ZEB_TIPADO_REFERENCIA(TPISST, PISST, SetFPISST)
    ZEB_TIPADO_REFERENCIA(TCOFINS, COFINS, SetFCOFINS)
    ZEB_TIPADO_REFERENCIA(TCOFINSST, COFINSST, SetFCOFINSST)
    ZEB_TIPADO_REFERENCIA(TISSQN, ISSQN, SetFISSQN)
    ZEB_TIPADO_REFERENCIA(TICMSUFDest, ICMSUFDest, SetFICMSUFDest)
public:
    // vTotTrib, then each group's Assign in the order above.
    void Assign(const TImposto& Source);
};

}  // namespace zeb
