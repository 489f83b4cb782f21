/*
 * Describes test notes as ordered lists of steps, pairs of field and value, and turns them into
 * output. A step named "+" opens an item or a part and the other steps assign fields, so the order
 * of the list carries the structure. One list can be played into TzebNFeDataSets, which gives the
 * infNFe text, or written out as command and field=value lines. The builders in notas are joined
 * with operator+: header and totals first, items last, with later steps overriding earlier values.
 */
#include "NFeLayout400Notes.h"

#include "zebTestSupport.h"

namespace zeb::test {

// Puts b behind a, which lets the right operand correct fields set by the left one, as Exportacao
// does with idDest_B11a. The caller's lists stay unchanged because a is a copy.
TPassos operator+(TPassos a, const TPassos& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These are the dictionaries of the source tree's templates, not the small one built by
// NFeDicionarioPequeno.
std::string Dicionario400(bool aExportacao) {
    return SourceDir() + "templates/Conversor/" +
           (aExportacao ? "NFeDataSets_Exportacao.xml" : "NFeDataSets.xml");
}

// Opens the note and fills it but does not save it; Salvar is left to the caller, as in
// GerarInfNFe.
void Preencher(TzebNFeDataSets& ds, const TPassos& aNota) {
    ds.Incluir();
    for (const auto& [campo, valor] : aNota) {
        // The plus sign is a marker, not a field: with ITEM it opens an item, with another value,
        // such as VOL or I80, the part of that name.
        if (campo != "+")
            ds.Campo(campo).SetAsString(valor);
        else if (valor == "ITEM")
            ds.IncluirItem();
        else
            ds.IncluirPart(valor);
    }
}

std::string GerarInfNFe(const TPassos& aNota, TVersaoEsquema aVersao, bool aExportacao) {
    TzebNFeDataSets ds;
    // Layout and dictionary are set before Preencher addresses the first field.
    ds.SetVersaoEsquema(aVersao);
    ds.SetXMLDicionario(Dicionario400(aExportacao));
    Preencher(ds, aNota);
    ds.Salvar();
    // The last entry of the lot is the note just saved.
    return ds.LoteNFe()[ds.LoteNFe().Count() - 1];
}

// Text counterpart of Preencher and Salvar, so a new kind of step has to be added in both places.
// The step {"cUF_B02", "35"} becomes cUF_B02=35 and {"+", "VOL"} becomes INCLUIRPARTE=VOL. Values
// are written as they are, so one containing a line break would split its line.
std::string TextoCampoValor(const TPassos& aNota) {
    std::string texto = "INCLUIR\r\n";
    for (const auto& [campo, valor] : aNota)
        texto += (campo != "+" ? campo + "=" + valor
                  : valor == "ITEM" ? std::string("INCLUIRITEM")
                                    : "INCLUIRPARTE=" + valor) + "\r\n";
    return texto + "SALVAR\r\n";
}

namespace notas {

// Has to come first in a note, because other builders override its defaults: Veiculo and Reboque
// change modFrete_X02, Contingencia changes tpEmis_B22. Model 65 gets tpImp 4, other models 1.
TPassos Emitente(const std::string& aModelo, const std::string& aNumero) {
    return {{"versao_A02", "4.00"},     {"cUF_B02", "35"},          {"cNF_B03", "10203040"},
            {"natOp_B04", "VENDA"},     {"mod_B06", aModelo},       {"serie_B07", "1"},
            {"nNF_B08", aNumero},       {"dhEmi_B09", "2024-05-10T10:00:00-03:00"},
            {"tpNF_B11", "1"},          {"idDest_B11a", "1"},       {"cMunFG_B12", "3550308"},
            {"tpImp_B21", aModelo == "65" ? "4" : "1"},             {"tpEmis_B22", "1"},
            {"tpAmb_B24", "2"},         {"finNFe_B25", "1"},        {"indFinal_B25a", "1"},
            {"indPres_B25b", "1"},      {"procEmi_B26", "0"},       {"verProc_B27", "zeb 1.0"},
            {"CNPJ_C02", "12345678000195"}, {"xNome_C03", "EMPRESA TESTE LTDA"},
            {"xLgr_C06", "RUA UM"},     {"nro_C07", "100"},         {"xBairro_C09", "CENTRO"},
            {"cMun_C10", "3550308"},    {"xMun_C11", "SAO PAULO"},  {"UF_C12", "SP"},
            {"CEP_C13", "01001000"},    {"IE_C17", "111222333444"}, {"CRT_C21", "3"},
            {"modFrete_X02", "9"}};
}

// The amounts belong together: 2.0000 at 10.00 make 20.00, the product total that one-item notes
// pass to Totais. aImpostos comes last, so it can also replace product fields, as Combustivel does
// with the NCM, CFOP and units.
TPassos Item(const std::string& aNumero, const TPassos& aImpostos) {
    return TPassos{{"+", "ITEM"},           {"nItem_H02", aNumero},  {"cProd_I02", "P" + aNumero},
                   {"cEAN_I03", "SEM GTIN"}, {"xProd_I04", "PRODUTO " + aNumero},
                   {"NCM_I05", "84713012"}, {"CFOP_I08", "5102"},    {"uCom_I09", "UN"},
                   {"qCom_I10", "2.0000"},  {"vUnCom_I10a", "10.00"}, {"vProd_I11", "20.00"},
                   {"cEANTrib_I12", "SEM GTIN"}, {"uTrib_I13", "UN"}, {"qTrib_I14", "2.0000"},
                   {"vUnTrib_I14a", "10.00"}, {"indTot_I17b", "1"}} +
           aImpostos;
}

// vNF starts out equal to the products and is not calculated from the other totals. A note with
// taxes that add to its value must pass vNF_W16 in aOutros.
TPassos Totais(const std::string& aProdutos, const TPassos& aOutros) {
    TPassos t;
    for (const char* campo : {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCP_W04h", "vBCST_W05",
                              "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b", "vFrete_W08", "vSeg_W09",
                              "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13",
                              "vCOFINS_W14", "vOutro_W15"})
        t.push_back({campo, "0.00"});
    t.push_back({"vProd_W07", aProdutos});
    t.push_back({"vNF_W16", aProdutos});
    return t + aOutros;  // later assignments of a field win
}

namespace {

// On a base of 20.00, 18% gives 3.60 and the 2% FCP gives 0.40.
TPassos Icms00() {
    return {{"orig_N11", "0"},     {"CST_N12", "00"},   {"modBC_N13", "3"}, {"vBC_N15", "20.00"},
            {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}, {"pFCP_N17b", "2.00"},
            {"vFCP_N17c", "0.40"}};
}

// The ST base is 20.00 plus the 40% margin, 28.00. 18% of it is 5.04, less the 3.60 of the item's
// own ICMS leaves 1.44; likewise 2% is 0.56, less 0.40 leaves 0.16.
TPassos Icms10ComSTeFCP() {
    return {{"orig_N11", "0"},          {"CST_N12", "10"},         {"modBC_N13", "3"},
            {"vBC_N15", "20.00"},       {"pICMS_N16", "18.00"},    {"vICMS_N17", "3.60"},
            {"vBCFCP_N17a", "20.00"},   {"pFCP_N17b", "2.00"},     {"vFCP_N17c", "0.40"},
            {"modBCST_N18", "4"},       {"pMVAST_N19", "40.00"},   {"vBCST_N21", "28.00"},
            {"pICMSST_N22", "18.00"},   {"vICMSST_N23", "1.44"},   {"vBCFCPST_N23a", "28.00"},
            {"pFCPST_N23b", "2.00"},    {"vFCPST_N23d", "0.16"}};
}

// Calculated on 20.00: IPI 5% is 1.00, PIS 1.65% is 0.33 and COFINS 7.60% is 1.52.
TPassos IpiPisCofins() {
    return {{"cEnq_O06", "999"},    {"CST_O09", "50"},     {"vBC_O10", "20.00"},
            {"pIPI_O13", "5.00"},   {"vIPI_O14", "1.00"},  {"CST_Q06", "01"},
            {"vBC_Q07", "20.00"},   {"pPIS_Q08", "1.65"},  {"vPIS_Q09", "0.33"},
            {"CST_S06", "01"},      {"vBC_S07", "20.00"},  {"pCOFINS_S08", "7.60"},
            {"vCOFINS_S11", "1.52"}};
}

TPassos PisCofinsNaoTributados() { return {{"CST_Q06", "07"}, {"CST_S06", "07"}}; }

TPassos Pagamento(const std::string& aTipo, const std::string& aValor) {
    return {{"tPag_YA02", aTipo}, {"vPag_YA03", aValor}};
}

TPassos Destinatario() {
    return {{"CNPJ_E02", "11222333000181"}, {"xNome_E04", "CLIENTE TESTE SA"},
            {"xLgr_E06", "AV BRASIL"},      {"nro_E07", "2000"},
            {"xBairro_E09", "JARDIM"},      {"cMun_E10", "3550308"},
            {"xMun_E11", "SAO PAULO"},      {"UF_E12", "SP"},
            {"CEP_E13", "01402000"},        {"indIEDest_E16a", "9"}};
}

}  // namespace

// The totals are the sums of both items: ICMS 2 x 3.60 = 7.20, while ST comes from the second item
// alone. vNF adds to the products what is charged on top: 40.00 + 1.44 + 0.16 + 2.00 = 43.60. A
// change to the tax builders has to be carried over here.
TPassos Modelo55DoisItens() {
    return Emitente("55", "1") + Destinatario() + Pagamento("15", "43.96") +
           Totais("40.00", {{"vBC_W03", "40.00"}, {"vICMS_W04", "7.20"}, {"vFCP_W04h", "0.80"},
                            {"vBCST_W05", "28.00"}, {"vST_W06", "1.44"}, {"vFCPST_W06a", "0.16"},
                            {"vIPI_W12", "2.00"}, {"vPIS_W13", "0.66"}, {"vCOFINS_W14", "3.04"},
                            {"vNF_W16", "43.60"}}) +
           Item("1", Icms00() + IpiPisCofins()) + Item("2", Icms10ComSTeFCP() + IpiPisCofins());
}

// The payment exceeds the note on purpose of the change: 25.00 paid less 5.00 vTroco leaves the
// 20.00 of vNF.
TPassos Modelo65SemDestinatario() {
    return Emitente("65", "2") +
           TPassos{{"tPag_YA02", "03"},       {"vPag_YA03", "25.00"},
                   {"tpIntegra_YA04a", "2"},  {"tBand_YA06", "01"},
                   {"vTroco_YA09", "5.00"}} +
           Totais("20.00", {{"vBC_W03", "20.00"}, {"vICMS_W04", "3.60"}, {"vFCP_W04h", "0.40"}}) +
           Item("1", Icms00() + PisCofinsNaoTributados());
}

// The first lot is assigned without an opening step; the "+" step before the second keeps LOTE-B
// from replacing LOTE-A. The two lots of 1.000 add up to the item's quantity of 2.
TPassos RastroEMedicamento() {
    return Emitente("55", "3") + Destinatario() + Pagamento("01", "20.00") + Totais("20.00") +
           Item("1", TPassos{{"NCM_I05", "30049099"},
                             {"nLote_I81", "LOTE-A"},   {"qLote_I82", "1.000"},
                             {"dFab_I83", "2024-01-10"}, {"dVal_I84", "2026-01-10"},
                             {"+", "I80"},
                             {"nLote_I81", "LOTE-B"},   {"qLote_I82", "1.000"},
                             {"dFab_I83", "2024-02-10"}, {"dVal_I84", "2026-02-10"},
                             {"cProdANVISA_K01a", "1234567890123"}, {"vPMC_K06", "12.50"},
                             {"orig_N11", "0"}, {"CST_N12", "40"}} +
                            PisCofinsNaoTributados());
}

// The retained tax is 2.0000 x 1.2000 = 2.40, repeated in the totals. Each origin opens its own
// LA18 part, and their shares of 70.00 and 30.00 make 100.
TPassos Combustivel() {
    return Emitente("55", "4") + Destinatario() + Pagamento("01", "20.00") +
           Totais("20.00", {{"qBCMonoRet_W06d1", "2.00"}, {"vICMSMonoRet_W06e", "2.40"}}) +
           Item("1", TPassos{{"NCM_I05", "27101259"},     {"CFOP_I08", "5656"},
                             {"uCom_I09", "L"},            {"uTrib_I13", "L"},
                             {"cProdANP_LA02", "320102001"}, {"descANP_LA03", "GASOLINA C COMUM"},
                             {"UFCons_LA06", "SP"},        {"pBio_LA17", "12.00"},
                             {"+", "LA18"},                {"indImport_LA19", "0"},      {"cUFOrig_LA20", "35"},
                             {"pOrig_LA21", "70.00"},      {"+", "LA18"},
                             {"indImport_LA19", "1"},      {"cUFOrig_LA20", "33"},
                             {"pOrig_LA21", "30.00"},
                             {"orig_N11", "0"},            {"CST_N12", "61"},
                             {"qBCMonoRet_N43a", "2.0000"}, {"adRemICMSRet_N44", "1.2000"},
                             {"vICMSMonoRet_N45", "2.40"}} +
                            PisCofinsNaoTributados());
}

// Does not use Destinatario, since the buyer is identified by idEstrangeiro instead of a CNPJ. The
// first two steps replace values set by Emitente.
TPassos Exportacao() {
    return Emitente("55", "5") +
           TPassos{{"idDest_B11a", "3"},         {"natOp_B04", "EXPORTACAO"},
                   {"idEstrangeiro_E03a", "AR30712345"}, {"xNome_E04", "COMPRADOR EXTERIOR SA"},
                   {"xLgr_E06", "AV CORRIENTES"}, {"nro_E07", "1234"},
                   {"xBairro_E09", "CENTRO"},     {"cMun_E10", "9999999"},
                   {"xMun_E11", "EXTERIOR"},      {"UF_E12", "EX"},
                   {"cPais_E14", "0639"},         {"xPais_E15", "ARGENTINA"},
                   {"indIEDest_E16a", "9"},       {"UFSaidaPais_ZA02", "SP"},
                   {"xLocExporta_ZA03", "PORTO DE SANTOS"}} +
           Pagamento("90", "0.00") + Totais("20.00") +
           Item("1", TPassos{{"CFOP_I08", "7101"}, {"orig_N11", "0"}, {"CST_N12", "41"}} +
                         PisCofinsNaoTributados());
}

// Has no items: the totals of 20.00 suit a single Item appended by the caller, with no taxes that
// raise the note's value.
TPassos Cabecalho(const std::string& aNumero) {
    return Emitente("55", aNumero) + Destinatario() + Pagamento("01", "20.00") + Totais("20.00");
}

// Destinatario has already set a CNPJ, so it is emptied before the CPF is given; the layout admits
// one of the two.
TPassos DestinatarioCPF(const std::string& aCPF) {
    return Destinatario() + TPassos{{"CNPJ_E02", ""}, {"CPF_E03", aCPF}, {"xNome_E04", "CONSUMIDOR TESTE"}};
}

// Begins with its own opening step, so several volumes can be appended one after the other.
TPassos Volume(const std::string& aQVol, const std::string& aEsp, const std::string& aPesoL,
               const std::string& aPesoB) {
    return {{"+", "VOL"},        {"qVol_X27", aQVol},   {"esp_X28", aEsp},
            {"marca_X29", "ZEB"}, {"nVol_X30", "1"},     {"pesoL_X31", aPesoL},
            {"pesoB_X32", aPesoB}};
}

// Needs no opening step, unlike Reboque. It has to follow Emitente, whose modFrete 9 it replaces
// with 0.
TPassos Veiculo(const std::string& aPlaca, const std::string& aUF) {
    return {{"modFrete_X02", "0"}, {"placa_X19", aPlaca}, {"UF_X20", aUF}, {"RNTC_X21", "12345678"}};
}

// The opening step makes it repeatable for several trailers; modFrete is set before it, outside
// the new part.
TPassos Reboque(const std::string& aPlaca, const std::string& aUF) {
    return {{"modFrete_X02", "0"}, {"+", "REBOQUE"}, {"placa_X23", aPlaca}, {"UF_X24", aUF},
            {"RNTC_X25", "87654321"}};
}

TPassos InfCpl(const std::string& aTexto) { return {{"infCpl_Z03", aTexto}}; }

// Must follow Emitente to replace its tpEmis. The contingency starts at 09:00, an hour before the
// issue time set there.
TPassos Contingencia(const std::string& aTpEmis, const std::string& aXJust) {
    return {{"tpEmis_B22", aTpEmis}, {"dhCont_B28", "2024-05-10T09:00:00-03:00"}, {"xJust_B29", aXJust}};
}

}  // namespace notas

}  // namespace zeb::test
