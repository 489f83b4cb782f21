/*
 * Builds the demonstration note from fixed field lists plus the few values that vary by issuer.
 * MontarNota looks up the state's capital, opens a note, writes the header fields, opens an item,
 * writes its fields and saves, after which the access key can be read. The amounts, tax codes and
 * places in the lists depend on one another, so changing one usually means changing others.
 */
#include "NotaDemonstracao.h"

#include <utility>
#include <vector>

#include "datasets/zebNFeDataSets.h"

namespace emitir {

namespace {

using TCampos = std::vector<std::pair<std::string, std::string>>;

// One row per state, in TMunicipio's field order. The first two digits of each town code are the
// state's own code, as 35 in 3550308 for SP. Postal codes are text so that SP keeps its leading
// zero.
const TMunicipio kCapitais[] = {
    {"AC", "1200401", "RIO BRANCO", "69900000"},    {"AL", "2704302", "MACEIO", "57000000"},
    {"AM", "1302603", "MANAUS", "69000000"},        {"AP", "1600303", "MACAPA", "68900000"},
    {"BA", "2927408", "SALVADOR", "40000000"},      {"CE", "2304400", "FORTALEZA", "60000000"},
    {"DF", "5300108", "BRASILIA", "70000000"},      {"ES", "3205309", "VITORIA", "29000000"},
    {"GO", "5208707", "GOIANIA", "74000000"},       {"MA", "2111300", "SAO LUIS", "65000000"},
    {"MG", "3106200", "BELO HORIZONTE", "30000000"}, {"MS", "5002704", "CAMPO GRANDE", "79000000"},
    {"MT", "5103403", "CUIABA", "78000000"},        {"PA", "1501402", "BELEM", "66000000"},
    {"PB", "2507507", "JOAO PESSOA", "58000000"},   {"PE", "2611606", "RECIFE", "50000000"},
    {"PI", "2211001", "TERESINA", "64000000"},      {"PR", "4106902", "CURITIBA", "80000000"},
    {"RJ", "3304557", "RIO DE JANEIRO", "20000000"}, {"RN", "2408102", "NATAL", "59000000"},
    {"RO", "1100205", "PORTO VELHO", "76800000"},   {"RR", "1400100", "BOA VISTA", "69300000"},
    {"RS", "4314902", "PORTO ALEGRE", "90000000"},  {"SC", "4205407", "FLORIANOPOLIS", "88000000"},
    {"SE", "2800308", "ARACAJU", "49000000"},       {"SP", "3550308", "SAO PAULO", "01000000"},
    {"TO", "1721000", "PALMAS", "77000000"},
};

// The recipient of a note in homologation must carry this name.
const char* const kDestinatarioHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
const char* const kValor = "10.00";
const char* const kZero = "0.00";

// Writes in list order to whatever record the datasets have open, so the note or item must be
// included first.
void Preencher(zeb::TzebNFeDataSets& ds, const TCampos& campos) {
    for (const auto& [nome, valor] : campos) ds.Campo(nome).SetAsString(valor);
}

TCampos Cabecalho(const TDadosNota& d, const TMunicipio& m) {
    // Eleven characters select the CPF field; any other length goes to the CNPJ field. Only one of
    // the two is filled.
    const bool cpf = d.CNPJ.size() == 11;
    // Issuer and recipient share the same town, which is what makes idDest 1 (internal operation)
    // and the item's CFOP 5102 (sale within the state) consistent.
    TCampos c = {
        {"versao_A02", "4.00"},
        {"cUF_B02", d.cUF}, {"cNF_B03", d.cNF}, {"natOp_B04", "VENDA DE MERCADORIA"}, {"mod_B06", "55"},
        {"serie_B07", d.Serie}, {"nNF_B08", d.Numero}, {"dhEmi_B09", d.dhEmi}, {"tpNF_B11", "1"},
        {"idDest_B11a", "1"}, {"cMunFG_B12", m.cMun}, {"tpImp_B21", "1"}, {"tpEmis_B22", "1"},
        {"tpAmb_B24", "2"}, {"finNFe_B25", "1"}, {"indFinal_B25a", "1"}, {"indPres_B25b", "1"},
        {"indIntermed_B25c", "0"}, {"procEmi_B26", "0"}, {"verProc_B27", "emitir-nfe 1.0"},
        {cpf ? "CPF_C02a" : "CNPJ_C02", d.CNPJ}, {"xNome_C03", d.Nome}, {"xLgr_C06", "RUA DA DEMONSTRACAO"},
        {"nro_C07", "100"}, {"xBairro_C09", "CENTRO"}, {"cMun_C10", m.cMun}, {"xMun_C11", m.xMun},
        {"UF_C12", d.UF}, {"CEP_C13", m.CEP}, {"cPais_C14", "1058"}, {"xPais_C15", "BRASIL"},
        {"IE_C17", d.IE}, {"CRT_C21", "1"},
        {"CNPJ_E02", "99999999000191"}, {"xNome_E04", kDestinatarioHomologacao},
        {"xLgr_E06", "AVENIDA DO DESTINATARIO"}, {"nro_E07", "200"}, {"xBairro_E09", "CENTRO"},
        {"cMun_E10", m.cMun}, {"xMun_E11", m.xMun}, {"UF_E12", d.UF}, {"CEP_E13", m.CEP},
        {"cPais_E14", "1058"}, {"xPais_E15", "BRASIL"}, {"indIEDest_E16a", "9"},
        {"modFrete_X02", "9"},
        {"tPag_YA02", "01"}, {"vPag_YA03", kValor},
        {"vProd_W07", kValor}, {"vNF_W16", kValor},
    };
    // These totals are written as explicit zeros, so the note's value equals its products: 10.00
    // with nothing added or deducted.
    for (const char* zero : {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCP_W04h", "vBCST_W05", "vST_W06",
                             "vFCPST_W06a", "vFCPSTRet_W06b", "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11",
                             "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14", "vOutro_W15"})
        c.emplace_back(zero, kZero);
    return c;
}

// CSOSN 102 belongs with the header's CRT 1, the Simples Nacional regime; another regime would
// need a CST instead. The PIS and COFINS codes 07 mean exempt, in line with their zero totals.
const TCampos kItem = {
    {"nItem_H02", "1"},
    {"cProd_I02", "0001"}, {"cEAN_I03", "SEM GTIN"}, {"xProd_I04", "PRODUTO DE DEMONSTRACAO"},
    {"NCM_I05", "61091000"}, {"CFOP_I08", "5102"}, {"uCom_I09", "UN"}, {"qCom_I10", "1.0000"},
    {"vUnCom_I10a", kValor}, {"vProd_I11", kValor}, {"cEANTrib_I12", "SEM GTIN"}, {"uTrib_I13", "UN"},
    {"qTrib_I14", "1.0000"}, {"vUnTrib_I14a", kValor}, {"indTot_I17b", "1"},
    {"orig_N11", "0"}, {"CSOSN_N12a", "102"},
    {"CST_Q06", "07"}, {"CST_S06", "07"},
};

}  // namespace

// The match is exact and case-sensitive: "SP" is found, "sp" is not. The pointer refers to the
// static table, so it stays valid and must not be freed.
const TMunicipio* Capital(const std::string& uf) {
    for (const TMunicipio& m : kCapitais)
        if (uf == m.UF) return &m;
    return nullptr;
}

// The state must be one Capital knows, since its row is used without a check; TEmissao::Configurar
// ensures this beforehand.
std::string MontarNota(zeb::TzebNFeDataSets& ds, const TDadosNota& dados) {
    const TMunicipio* m = Capital(dados.UF);
    ds.Incluir();
    Preencher(ds, Cabecalho(dados, *m));
    ds.IncluirItem();
    Preencher(ds, kItem);
    ds.Salvar();
    // The field lists do not set Id_A03, so it is read only after saving. It holds "NFe" followed
    // by the 44-digit key, and dropping 3 of the 47 characters leaves the key alone.
    return ds.Campo("Id_A03").AsString().substr(3);
}

}  // namespace emitir
