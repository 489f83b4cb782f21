// The writers of layout 4.00 and of its later schema versions, each on a saved note whose
// records it reads.
#include <functional>

#include "support/NFeAssinadaTestSupport.h"
#include "datasets/zebNFeVersoesEsquema.h"

namespace zeb::test {
namespace {

using TEscritor = std::function<std::string(TzebDS_pl009&)>;

// One writer called on one small note. Esperado is the writer's entire output, so order and
// absence of elements are checked too; an empty text means that the writer must write nothing.
struct TCasoEscritor {
    const char* Nome;
    TVersaoEsquema Versao;
    // Applied after the default payment, which it can therefore replace, clear or extend with a
    // further record.
    TPassos Cabecalho;  // steps of the note's header groups
    TPassos Item;       // steps of its single item
    // Usually one group's writer; some cases join two to show that one of them, or both, stay
    // silent.
    TEscritor Escritor;
    std::string Esperado;
};

// Gives GoogleTest the case's name to print; the struct holds a function and has no readable form
// of its own.
void PrintTo(const TCasoEscritor& caso, std::ostream* os) { *os << caso.Nome; }

// Fills and saves a whole note, then asks a single writer for its piece, so a case sees the
// records as they stand after a save.
std::string Escrever(const TCasoEscritor& caso) {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(caso.Versao);
    ds.SetXMLDicionario(Dicionario400());
    // Order matters: issuer, totals and the cash payment of 20.00 are defaults, the case's header
    // steps come over them, and the item closes the list.
    Preencher(ds, notas::Emitente("55", "7") + notas::Totais("20.00") +
                      TPassos{{"tPag_YA02", "01"}, {"vPag_YA03", "20.00"}} + caso.Cabecalho +
                      notas::Item("1", caso.Item));
    // The writers read the saved records, so this must precede the call below.
    ds.Salvar();
    // The cast to a reference throws std::bad_cast if the active version does not derive from
    // TzebDS_pl009, which fails the case instead of calling through a wrong type.
    return caso.Escritor(dynamic_cast<TzebDS_pl009&>(*ds.ActiveDSVersao()));
}

// The two writers that many cases share; the others are given in place.
const TEscritor kICMS = [](TzebDS_pl009& d) { return d.ConvPartN(); };
const TEscritor kPag = [](TzebDS_pl009& d) { return d.ConvPartYA01(); };

// Wraps the fields in the group's tag and the outer ICMS element. Cases where nothing may be
// written use "" instead, since even an empty ICMS element would be wrong there.
std::string Icms(const std::string& tag, const std::string& campos) {
    return "<ICMS><" + tag + ">" + campos + "</" + tag + "></ICMS>";
}

const std::string kOrig0 = "<orig>0</orig>";
// Steps and expected XML come in pairs that must be changed together. The code is left out of
// these steps because CST 60 is added by each case.
const TPassos kRetido = {{"orig_N11", "0"}, {"vBCSTRet_N26", "10.00"}, {"vICMSSTRet_N27", "1.80"}};
const std::string kRetidoXml = "<vBCSTRet>10.00</vBCSTRet><vICMSSTRet>1.80</vICMSSTRet>";
// 18% of 20.00 is 3.60. It holds no code, so that CST 00, 10, 51 and even the unknown 99 can be
// built on it.
const TPassos kProprio = {{"orig_N11", "0"}, {"modBC_N13", "3"}, {"vBC_N15", "20.00"},
                          {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}};
const std::string kProprioXml =
    "<modBC>3</modBC><vBC>20.00</vBC><pICMS>18.00</pICMS><vICMS>3.60</vICMS>";
// The tax withheld is net of the issuer's own: 18% of 28.00 is 5.04, less the 3.60 of kProprio
// leaves 1.44. The FCP part is a plain 2% of 28.00, or 0.56.
const TPassos kST = {{"modBCST_N18", "4"}, {"vBCST_N21", "28.00"}, {"pICMSST_N22", "18.00"},
                     {"vICMSST_N23", "1.44"}, {"vBCFCPST_N23a", "28.00"}, {"pFCPST_N23b", "2.00"},
                     {"vFCPST_N23d", "0.56"}};
const std::string kSTXml =
    "<modBCST>4</modBCST><vBCST>28.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>1.44</vICMSST>";
// Kept apart from kSTXml because the two do not always go together: ICMSPart has these fields from
// pl_009i on but not in pl_009g, though the steps set them in both.
const std::string kFCPSTXml = "<vBCFCPST>28.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>0.56</vFCPST>";
// No quantity is set, and the XML below has no element for it: a field without value is left out,
// not written empty. Used under pl_009i and pl_009k to show both sides of the border.
const TPassos kMono15 = {{"orig_N11", "0"}, {"CST_N12", "15"}, {"adRemICMS_N38", "1.2000"},
                         {"vICMSMono_N39", "2.40"}, {"adRemICMSReten_N40", "0.5000"},
                         {"vICMSMonoReten_N41", "1.00"}};
const std::string kMono15Xml =
    "<orig>0</orig><CST>15</CST><adRemICMS>1.2000</adRemICMS><vICMSMono>2.40</vICMSMono>"
    "<adRemICMSReten>0.5000</adRemICMSReten><vICMSMonoReten>1.00</vICMSMonoReten>";
// Half of the FCP of 0.40 is deferred, giving 0.20. Under pl_009 only vFCP is written and the two
// deferral fields are dropped without error; pl_009g writes all three.
const TPassos kDiferido = kProprio + TPassos{{"CST_N12", "51"}, {"vFCP_N17c", "0.40"},
                                             {"pFCPDif_N17d", "50.00"}, {"vFCPDif_N17e", "0.20"}};
// The same steps give ICMS10 in both versions, but the last two fields appear only from pl_009g
// on, after the FCP fields.
const TPassos kComDesoneracaoST = kProprio + kST + TPassos{{"CST_N12", "10"},
                                                           {"vICMSSTDeson_N33a", "0.50"},
                                                           {"motDesICMSST_N33b", "9"}};
// CST 10 as well, yet pBCOp_N25 and UFST_N24 move it from ICMS10 to ICMSPart, which ends with
// these two fields.
const TPassos kPartilha = kProprio + kST + TPassos{{"CST_N12", "10"}, {"pBCOp_N25", "100.00"},
                                                   {"UFST_N24", "RJ"}};

// Rows with equal steps and different versions mark where a field or group begins: kMono15 gives
// nothing under pl_009i and ICMS15 under pl_009k. When adding a field to a version, give it a row
// on each side of that border. The constants above must stay before this table, because it is
// filled from them at start-up in order of definition. Fields set for a group that has no use for
// them are ignored, as with CSOSN 102, which drops base, rate and value.
const TCasoEscritor kCasos[] = {
    // ICMSST for CST 41 and 60 only with the values sent on, whatever the fuel code.
    {"Cst60CombustivelListadoSoRetido", pl_009k, {},
     kRetido + TPassos{{"CST_N12", "60"}, {"cProdANP_LA02", "320102001"}}, kICMS,
     Icms("ICMS60", kOrig0 + "<CST>60</CST>" + kRetidoXml)},
    {"Cst60CombustivelListadoComRepasse", pl_009k, {},
     kRetido + TPassos{{"CST_N12", "60"}, {"cProdANP_LA02", "320102001"}, {"vBCSTDest_N31", "5.00"},
                       {"vICMSSTDest_N32", "0.90"}},
     kICMS, Icms("ICMSST", kOrig0 + "<CST>60</CST>" + kRetidoXml +
                               "<vBCSTDest>5.00</vBCSTDest><vICMSSTDest>0.90</vICMSSTDest>")},
    {"Cst60CombustivelForaDaLista", pl_009k, {},
     kRetido + TPassos{{"CST_N12", "60"}, {"cProdANP_LA02", "999999999"}}, kICMS,
     Icms("ICMS60", kOrig0 + "<CST>60</CST>" + kRetidoXml)},
    {"Cst60SemCombustivel", pl_009, {}, kRetido + TPassos{{"CST_N12", "60"}}, kICMS,
     Icms("ICMS60", kOrig0 + "<CST>60</CST>" + kRetidoXml)},
    {"Cst60ComRepasse", pl_009, {},
     kRetido + TPassos{{"CST_N12", "60"}, {"cProdANP_LA02", "999999999"}, {"vICMSSTDest_N32", "0.50"}},
     kICMS, Icms("ICMSST", kOrig0 + "<CST>60</CST>" + kRetidoXml + "<vICMSSTDest>0.50</vICMSSTDest>")},
    {"Cst41ComBaseDoRepasse", pl_009k, {},
     {{"orig_N11", "0"}, {"CST_N12", "41"}, {"vBCSTDest_N31", "5.00"}}, kICMS,
     Icms("ICMSST", kOrig0 + "<CST>41</CST><vBCSTDest>5.00</vBCSTDest>")},
    {"Cst41SemRepasse", pl_009k, {},
     {{"orig_N11", "0"}, {"CST_N12", "41"}, {"vBCSTRet_N26", "5.00"}}, kICMS,
     Icms("ICMS40", kOrig0 + "<CST>41</CST>")},
    // The monophasic groups exist from pl_009k on; the fuel rule concerns CST 60 only.
    {"Cst15Monofasico", pl_009k, {}, kMono15, kICMS, Icms("ICMS15", kMono15Xml)},
    {"Cst15AntesDoPl009k", pl_009i, {}, kMono15, kICMS, ""},
    {"Cst02Monofasico", pl_009k, {},
     {{"orig_N11", "0"}, {"CST_N12", "02"}, {"qBCMono_N37a", "2.0000"}, {"adRemICMS_N38", "1.2000"},
      {"vICMSMono_N39", "2.40"}},
     kICMS, Icms("ICMS02", kOrig0 + "<CST>02</CST><qBCMono>2.0000</qBCMono><adRemICMS>1.2000</adRemICMS>"
                                    "<vICMSMono>2.40</vICMSMono>")},
    {"Cst53Diferido", pl_009k, {},
     {{"orig_N11", "0"}, {"CST_N12", "53"}, {"adRemICMS_N38", "1.2000"}, {"vICMSMono_N39", "1.20"},
      {"vICMSMonoOp_N41a", "2.40"}, {"pDif_N42", "50.00"}, {"vICMSMonoDif_N43", "1.20"}},
     kICMS, Icms("ICMS53", kOrig0 + "<CST>53</CST><adRemICMS>1.2000</adRemICMS><vICMSMonoOp>2.40"
                                    "</vICMSMonoOp><pDif>50.00</pDif><vICMSMonoDif>1.20</vICMSMonoDif>"
                                    "<vICMSMono>1.20</vICMSMono>")},
    {"Cst61ComCombustivelListado", pl_009k, {},
     {{"orig_N11", "0"}, {"CST_N12", "61"}, {"cProdANP_LA02", "320102001"},
      {"adRemICMSRet_N44", "1.2000"}, {"vICMSMonoRet_N45", "2.40"}},
     kICMS, Icms("ICMS61", kOrig0 + "<CST>61</CST><adRemICMSRet>1.2000</adRemICMSRet>"
                                    "<vICMSMonoRet>2.40</vICMSMonoRet>")},
    // What each later version adds to the groups.
    {"Cst51Pl009", pl_009, {}, kDiferido, kICMS,
     Icms("ICMS51", kOrig0 + "<CST>51</CST>" + kProprioXml + "<vFCP>0.40</vFCP>")},
    {"Cst51DiferimentoDoFCP", pl_009g, {}, kDiferido, kICMS,
     Icms("ICMS51", kOrig0 + "<CST>51</CST>" + kProprioXml +
                        "<vFCP>0.40</vFCP><pFCPDif>50.00</pFCPDif><vFCPDif>0.20</vFCPDif>")},
    {"Cst10Pl009", pl_009, {}, kComDesoneracaoST, kICMS,
     Icms("ICMS10", kOrig0 + "<CST>10</CST>" + kProprioXml + kSTXml + kFCPSTXml)},
    {"Cst10DesoneracaoST", pl_009g, {}, kComDesoneracaoST, kICMS,
     Icms("ICMS10", kOrig0 + "<CST>10</CST>" + kProprioXml + kSTXml + kFCPSTXml +
                        "<vICMSSTDeson>0.50</vICMSSTDeson><motDesICMSST>9</motDesICMSST>")},
    {"PartilhaPl009g", pl_009g, {}, kPartilha, kICMS,
     Icms("ICMSPart", kOrig0 + "<CST>10</CST>" + kProprioXml + kSTXml +
                          "<pBCOp>100.00</pBCOp><UFST>RJ</UFST>")},
    {"PartilhaComFCPST", pl_009i, {}, kPartilha, kICMS,
     Icms("ICMSPart", kOrig0 + "<CST>10</CST>" + kProprioXml + kSTXml + kFCPSTXml +
                          "<pBCOp>100.00</pBCOp><UFST>RJ</UFST>")},
    {"CsosnSubstituiOCst", pl_009k, {}, kProprio + TPassos{{"CST_N12", "00"}, {"CSOSN_N12a", "102"}},
     kICMS, Icms("ICMSSN102", kOrig0 + "<CSOSN>102</CSOSN>")},
    {"CodigoDesconhecido", pl_009k, {}, kProprio + TPassos{{"CST_N12", "99"}}, kICMS, ""},
    // Payment: always a pag element; a record writes only with payment fields.
    {"PagamentoSemDetalhe", pl_009k, {{"tPag_YA02", ""}, {"vPag_YA03", ""}}, {}, kPag,
     "<pag></pag>"},
    {"SoTroco", pl_009k, {{"tPag_YA02", ""}, {"vPag_YA03", ""}, {"vTroco_YA09", "1.00"}}, {}, kPag,
     "<pag><vTroco>1.00</vTroco></pag>"},
    {"CartaoSemPagamento", pl_009k,
     {{"+", "YA"}, {"tpIntegra_YA04a", "2"}, {"tBand_YA06", "01"}},
     {}, kPag, "<pag><detPag><tPag>01</tPag><vPag>20.00</vPag></detPag></pag>"},
    {"DoisPagamentosETroco", pl_009,
     {{"+", "YA"}, {"indPag_YA01b", "0"}, {"tPag_YA02", "03"}, {"vPag_YA03", "5.00"},
      {"tpIntegra_YA04a", "1"}, {"CNPJ_YA05", "11222333000181"}, {"tBand_YA06", "02"},
      {"cAut_YA07", "A1B2"}, {"vTroco_YA09", "5.00"}},
     {}, kPag,
     "<pag><detPag><tPag>01</tPag><vPag>20.00</vPag></detPag><detPag><indPag>0</indPag>"
     "<tPag>03</tPag><vPag>5.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>11222333000181</CNPJ>"
     "<tBand>02</tBand><cAut>A1B2</cAut></card></detPag><vTroco>5.00</vTroco></pag>"},
    // Intermediary and technical responsible (its first record only).
    {"Intermediador", pl_009k, {{"CNPJ_YB02", "11222333000181"}, {"idCadIntTran_YB03", "LOJA-1"}},
     {}, [](TzebDS_pl009& d) { return d.ConvPartYB(); },
     "<infIntermed><CNPJ>11222333000181</CNPJ><idCadIntTran>LOJA-1</idCadIntTran></infIntermed>"},
    {"SoOPrimeiroResponsavelTecnico", pl_009k,
     {{"CNPJ_ZD02", "11222333000181"}, {"xContato_ZD04", "ANA"}, {"email_ZD05", "a@b.com"},
      {"fone_ZD06", "11999998888"}, {"+", "ZD"}, {"CNPJ_ZD02", "99888777000166"},
      {"xContato_ZD04", "BIA"}, {"email_ZD05", "b@b.com"}, {"fone_ZD06", "1133334444"}},
     {}, [](TzebDS_pl009& d) { return d.ConvPartZD(); },
     "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>ANA</xContato><email>a@b.com</email>"
     "<fone>11999998888</fone></infRespTec>"},
    // Traceability: a record per batch, an empty record writes none. The medicine comes from
    // the item's current K record only: the first, once the item is reached.
    {"DoisLotesEUmVazio", pl_009k, {},
     {{"nLote_I81", "A"}, {"qLote_I82", "1.000"}, {"dFab_I83", "2024-01-01"}, {"dVal_I84", "2025-01-01"},
      {"+", "I80"}, {"nLote_I81", "B"}, {"qLote_I82", "2.000"}, {"dFab_I83", "2024-02-01"},
      {"dVal_I84", "2025-02-01"}, {"cAgreg_I85", "X9"}, {"+", "I80"}, {"nLote_I81", ""}},
     [](TzebDS_pl009& d) { return d.ConvPartI80(); },
     "<rastro><nLote>A</nLote><qLote>1.000</qLote><dFab>2024-01-01</dFab><dVal>2025-01-01</dVal>"
     "</rastro><rastro><nLote>B</nLote><qLote>2.000</qLote><dFab>2024-02-01</dFab>"
     "<dVal>2025-02-01</dVal><cAgreg>X9</cAgreg></rastro>"},
    {"MedicamentoDoRegistroCorrente", pl_009k, {},
     {{"cProdANVISA_K01a", "1111111111111"}, {"vPMC_K06", "1.00"}, {"+", "K"},
      {"cProdANVISA_K01a", "ISENTO"}, {"xMotivoIsencao_K01b", "USO HOSPITALAR"}, {"vPMC_K06", "2.00"}},
     [](TzebDS_pl009& d) { return d.ConvPartI(); },
     "<prod><cProd>P1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO 1</xProd><NCM>84713012</NCM>"
     "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>10.00</vUnCom><vProd>20.00</vProd>"
     "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib><vUnTrib>10.00</vUnTrib>"
     "<indTot>1</indTot><med><cProdANVISA>1111111111111</cProdANVISA><vPMC>1.00</vPMC></med></prod>"},
    // Pick-up place: an empty CNPJ opens it when it names no party.
    {"RetiradaSoComEndereco", pl_009k, {{"xLgr_F03", "RUA B"}, {"UF_F09", "SP"}}, {},
     [](TzebDS_pl009& d) { return d.ConvPartF(); },
     "<retirada><CNPJ/><xLgr>RUA B</xLgr><UF>SP</UF></retirada>"},
    {"EntregaComCPF", pl_009k, {{"CPF_G02a", "12345678909"}, {"xNome_G02b", "JOSE"}}, {},
     [](TzebDS_pl009& d) { return d.ConvPartG() + d.ConvPartF(); },
     "<entrega><CPF>12345678909</CPF><xNome>JOSE</xNome></entrega>"},
    // IPI without its class code; a code outside both lists writes nothing.
    {"IpiTributado", pl_009k, {},
     {{"CNPJProd_O03", "11222333000181"}, {"cEnq_O06", "999"}, {"CST_O09", "99"},
      {"qUnid_O11", "2.0000"}, {"vUnid_O12", "1.0000"}, {"vIPI_O14", "2.00"}},
     [](TzebDS_pl009& d) { return d.ConvPartO(); },
     "<IPI><CNPJProd>11222333000181</CNPJProd><cEnq>999</cEnq><IPITrib><CST>99</CST>"
     "<qUnid>2.0000</qUnid><vUnid>1.0000</vUnid><vIPI>2.00</vIPI></IPITrib></IPI>"},
    {"IpiCodigoForaDasListas", pl_009k, {}, {{"cEnq_O06", "999"}, {"CST_O09", "60"}},
     [](TzebDS_pl009& d) { return d.ConvPartO(); }, ""},
    {"PartilhaInterestadual", pl_009k, {},
     {{"vBCUFDest_NA03", "20.00"}, {"vBCFCPUFDest_NA04", "20.00"}, {"pFCPUFDest_NA05", "2.00"},
      {"pICMSUFDest_NA07", "18.00"}, {"pICMSInter_NA09", "12.00"}, {"pICMSInterPart_NA11", "100.00"},
      {"vFCPUFDest_NA13", "0.40"}, {"vICMSUFDest_NA15", "1.20"}, {"vICMSUFRemet_NA17", "0.00"}},
     [](TzebDS_pl009& d) { return d.convPartNA(); },
     "<ICMSUFDest><vBCUFDest>20.00</vBCUFDest><vBCFCPUFDest>20.00</vBCFCPUFDest>"
     "<pFCPUFDest>2.00</pFCPUFDest><pICMSUFDest>18.00</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
     "<pICMSInterPart>100.00</pICMSInterPart><vFCPUFDest>0.40</vFCPUFDest>"
     "<vICMSUFDest>1.20</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"},
    // PIS-ST and COFINS-ST with their sum flags from pl_009g on.
    {"PisSTComIndicador", pl_009g, {},
     {{"vBC_R02", "20.00"}, {"pPIS_R03", "1.65"}, {"vPIS_R06", "0.33"}, {"indSomaPISST_R07", "1"},
      {"vBC_T02", "20.00"}, {"pCOFINS_T03", "7.60"}, {"vCOFINS_T06", "1.52"},
      {"indSomaCOFINSST_T07", "0"}},
     [](TzebDS_pl009& d) { return d.ConvPartR() + d.ConvPartT(); },
     "<PISST><vBC>20.00</vBC><pPIS>1.65</pPIS><vPIS>0.33</vPIS><indSomaPISST>1</indSomaPISST>"
     "</PISST><COFINSST><vBC>20.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>1.52</vCOFINS>"
     "<indSomaCOFINSST>0</indSomaCOFINSST></COFINSST>"},
    {"SemPisST", pl_009k, {}, {}, [](TzebDS_pl009& d) { return d.ConvPartR() + d.ConvPartT(); }, ""},
    // A reference by signature digest replaces the access key from pl_009j on.
    {"ReferenciaPorAssinatura", pl_009j,
     {{"+", "NREF"}, {"refNFe_BA02", std::string(44, '1')}, {"refNFeSig_BA02a", std::string(44, '2')}},
     {}, [](TzebDS_pl009& d) { return d.ConvPartRef(); },
     "<NFref><refNFeSig>" + std::string(44, '2') + "</refNFeSig></NFref>"},
    {"ReferenciaPorChaveAtePl009i", pl_009i,
     {{"+", "NREF"}, {"refNFe_BA02", std::string(44, '1')}, {"refNFeSig_BA02a", std::string(44, '2')}},
     {}, [](TzebDS_pl009& d) { return d.ConvPartRef(); },
     "<NFref><refNFe>" + std::string(44, '1') + "</refNFe></NFref>"},
};

class Layout400Escritor : public ::testing::TestWithParam<TCasoEscritor> {};

TEST_P(Layout400Escritor, WritesWhatTheVersionSays) {
    // Exact comparison of the whole piece; a field too many fails just like a missing one.
    EXPECT_EQ(Escrever(GetParam()), GetParam().Esperado);
}

// The names become part of the test names, so they must be unique and made of ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Escritores, Layout400Escritor, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.Nome); });

// The item observations follow the item's additional information from pl_009i on.
TEST(Layout400ObsItem, WrittenAfterTheAdditionalInformationFromPl009i) {
    // The "+" step opens the observation's own V01 record; the additional information before it
    // belongs to the item.
    const TPassos item = {{"orig_N11", "0"}, {"CST_N12", "40"}, {"infAdProd_V01", "LOTE 7"},
                          {"+", "V01"}, {"xCampo_VA03", "PEDIDO"}, {"xTexto_VA04", "123"}};
    // The closing det tag is part of the text, which proves that the observations come last in the
    // item, with nothing between them and the additional information.
    const std::string obs =
        "<infAdProd>LOTE 7</infAdProd><obsItem><obsCont xCampo=\"PEDIDO\"><xTexto>123</xTexto>"
        "</obsCont></obsItem></det>";
    // One version before the border, the border itself and a later one.
    for (TVersaoEsquema versao : {pl_009g, pl_009i, pl_009k}) {
        const std::string nota = GerarInfNFe(notas::Emitente("55", "6") + notas::Totais("20.00") +
                                                 TPassos{{"tPag_YA02", "01"}, {"vPag_YA03", "20.00"}} +
                                                 notas::Item("1", item),
                                             versao);
        // Both sides are booleans: the piece must be present exactly when the version is pl_009i
        // or later. The comparison relies on the enumerators being declared from older to newer.
        EXPECT_EQ(nota.find(obs) != std::string::npos, versao >= pl_009i) << nota;
        // Holds for pl_009g too: the older version drops the observations but not the text before
        // them.
        EXPECT_NE(nota.find("<infAdProd>LOTE 7</infAdProd>"), std::string::npos);
    }
}

// The access key names the issuer by the CNPJ of group D, else by its CPF (filled with
// "000" to the CNPJ's width), else by its CNPJ.
TEST(Layout400Chave, IssuerDocumentOfTheKey) {
    // The steps go over the issuer's defaults. The first case has to clear CNPJ_C02 for the CPF to
    // count; the second leaves all three documents filled, so it shows that group D wins; the
    // third changes nothing and gets the default CNPJ.
    struct {
        TPassos Passos;
        std::string Documento;
    } casos[] = {
        {{{"CNPJ_C02", ""}, {"CPF_C02a", "12345678909"}}, "00012345678909"},
        {{{"CPF_C02a", "12345678909"}, {"CNPJ_D02", "99888777000166"}, {"xOrgao_D03", "SEFAZ"}},
         "99888777000166"},
        {{}, "12345678000195"},
    };
    for (const auto& caso : casos) {
        TzebNFeDataSets ds;
        ds.SetXMLDicionario(Dicionario400());
        // The case's steps follow the issuer's, or the defaults would put the cleared CNPJ back.
        Preencher(ds, notas::Emitente("55", "8") + notas::Totais("20.00") +
                          TPassos{{"tPag_YA02", "01"}, {"vPag_YA03", "20.00"}} + caso.Passos +
                          notas::Item("1", {}));
        // The key is read from Id_A03 only after the save.
        ds.Salvar();
        const std::string id = ds.Campo("Id_A03").AsString();
        // "NFe" and the 44 digits of the key. It stops the test because substr would throw on a
        // text shorter than its start position.
        ASSERT_EQ(id.size(), 47u) << id;
        // The document starts at 9, after the 3 letters, 2 digits of state and 4 of year and
        // month, and is 14 wide. A CPF has 11 digits, so three zeros fill it up.
        EXPECT_EQ(id.substr(9, 14), caso.Documento);
        // The check digit is the key's last one, at position 46, and the field must hold the same
        // digit.
        EXPECT_EQ(ds.Campo("cDV_B23").AsString(), id.substr(46));
        // The numeric code must be the same in each case, whichever document the key names.
        EXPECT_EQ(ds.Campo("cNF_B03").AsString(), "10203040");
    }
}

}  // namespace
}  // namespace zeb::test
