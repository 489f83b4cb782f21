/*
 * Builds a small dataset dictionary as XML text and writes it to disk. A hand-written table
 * supplies groups and fields with particular attributes; NFeDicionarioPequeno then completes it
 * with what the 2.00 and 3.10 layout tables have in addition. Names already written are
 * remembered, per group for fields and for the whole dictionary for groups, which keeps them from
 * appearing twice. GravarNFeDicionarioTX2 starts from that finished text and replaces its rec
 * attributes.
 */
#include "NFeDicionarioFixture.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "NFeLayoutDictionary.h"
#include "zebTestSupport.h"

namespace zeb::test {

namespace {

// One group of the hand-written part. The strings are XML attribute text copied unescaped into the
// output, so a quote inside a value has to be spelled as an entity. The pointers refer to string
// literals and own nothing.
struct TGrupo {
    const char* Nome;
    const char* Link;  // attributes of the link element
    std::vector<const char*> Campos;  // attributes of each field element
};

// Visible element fields unless told otherwise; "handle" and the link fields are invisible.
#define HANDLE R"(nome="handle" tamanho="10")"
// Ties a group to its item through hH, so a group using this link must also list CAMPO_HH.
#define LINK_H R"(mastersource="H" masterfield="handle" keyfield="hH")"
#define CAMPO_HH R"(nome="hH" tamanho="10")"

// Groups are written in this order. Links can be nested: ADI hangs on DI, which itself hangs on H,
// and LACRE hangs on VOL; the key field named by a link is listed among the group's own fields.
// Enum values come in two spellings, separated by a comma in mod_B06 and by blanks in CFOP_I08,
// where the quote entities hold together a value that contains a blank.
const std::vector<TGrupo> kGrupos = {
    {"A", "", {HANDLE,
               R"(nome="versao_A02" tamanho="4" visible="s" tpnode="atributo")",
               R"(nome="Id_A03" tamanho="47" visible="s" tpnode="atributo")"}},
    {"B", "", {HANDLE,
               R"(nome="cUF_B02" tamanho="2" requerido="s" visible="s" tpnode="elemento" display="Código da UF" dica="Código IBGE da UF do emitente" rec="B=1")",
               R"(nome="cNF_B03" tamanho="9" visible="s" tpnode="elemento" rec="B=2")",
               R"(nome="natOp_B04" tamanho="60" escape="s" visible="s" tpnode="elemento" rec="B=3,b01=4")",
               R"(nome="mod_B06" tamanho="2" visible="s" tpnode="elemento" enum="55,65" display="Modelo")",
               R"(nome="serie_B07" tamanho="3" visible="s" tpnode="elemento")",
               R"(nome="nNF_B08" tamanho="9" visible="s" tpnode="elemento")",
               R"(nome="dEmi_B09" tamanho="10" visible="s" tpnode="elemento")",
               R"(nome="tpEmis_B22" tamanho="1" visible="s" tpnode="elemento")",
               R"(nome="cDV_B23" tamanho="1" visible="s" tpnode="elemento")",
               R"(nome="verProc_B27" tamanho="20" escape="s" visible="s" tpnode="elemento")"}},
    {"C", "", {HANDLE,
               R"(nome="CNPJ_C02" tamanho="14" requerido="s" visible="s" tpnode="elemento" display="CNPJ do emitente")",
               R"(nome="CPF_C02a" tamanho="11" visible="s" tpnode="elemento")",
               R"(nome="xNome_C03" tamanho="60" escape="s" visible="s" tpnode="elemento")"}},
    {"D", "", {HANDLE, R"(nome="CNPJ_D02" tamanho="14" visible="s" tpnode="elemento")"}},
    {"E", "", {HANDLE,
               R"(nome="CNPJ_E02" tamanho="14" visible="s" tpnode="elemento" tagvazia="s")",
               R"(nome="CPF_E03" tamanho="11" visible="s" tpnode="elemento")",
               R"(nome="xNome_E04" tamanho="60" escape="s" visible="s" tpnode="elemento" rec="E=3")",
               R"(nome="UF_E12" tamanho="2" visible="s" tpnode="elemento" rec="E=5,E02=5")"}},
    {"F", "", {HANDLE, R"(nome="CNPJ_F02" tamanho="14" visible="s" tpnode="elemento")"}},
    {"G", "", {HANDLE, R"(nome="CNPJ_G02" tamanho="14" visible="s" tpnode="elemento")"}},
    {"H", "", {HANDLE, R"(nome="nItem_H02" tamanho="3" requerido="s" visible="s" tpnode="atributo")"}},
    {"I", LINK_H, {HANDLE, CAMPO_HH,
               R"(nome="cProd_I02" tamanho="60" requerido="s" visible="s" tpnode="elemento" display="Código do produto" dica="Informe o código")",
               R"(nome="xProd_I04" tamanho="120" escape="s" visible="s" tpnode="elemento")",
               R"(nome="CFOP_I08" tamanho="5" visible="s" tpnode="elemento" enum="5102 6102 &quot;5 405&quot;")"}},
    {"J", LINK_H, {HANDLE, CAMPO_HH, R"(nome="chassi_J03" tamanho="17" visible="s" tpnode="elemento")"}},
    {"K", LINK_H, {HANDLE, CAMPO_HH, R"(nome="nLote_K02" tamanho="20" visible="s" tpnode="elemento")"}},
    {"L", LINK_H, {HANDLE, CAMPO_HH, R"(nome="nSerie_L03" tamanho="15" visible="s" tpnode="elemento")"}},
    {"M", LINK_H, {HANDLE, CAMPO_HH, R"(nome="vTotTrib_M02" tamanho="15" visible="s" tpnode="elemento")"}},
    {"N", LINK_H, {HANDLE, CAMPO_HH, R"(nome="CST_N12" tamanho="2" visible="s" tpnode="elemento")"}},
    {"O", LINK_H, {HANDLE, CAMPO_HH, R"(nome="CST_O09" tamanho="2" visible="s" tpnode="elemento")"}},
    {"P", LINK_H, {HANDLE, CAMPO_HH, R"(nome="vII_P04" tamanho="15" visible="s" tpnode="elemento")"}},
    {"Q", LINK_H, {HANDLE, CAMPO_HH, R"(nome="CST_Q06" tamanho="2" visible="s" tpnode="elemento")"}},
    {"R", LINK_H, {HANDLE, CAMPO_HH, R"(nome="vPIS_R06" tamanho="15" visible="s" tpnode="elemento")"}},
    {"S", LINK_H, {HANDLE, CAMPO_HH, R"(nome="CST_S06" tamanho="2" visible="s" tpnode="elemento")"}},
    {"T", LINK_H, {HANDLE, CAMPO_HH, R"(nome="vCOFINS_T06" tamanho="15" visible="s" tpnode="elemento")"}},
    {"U", LINK_H, {HANDLE, CAMPO_HH, R"(nome="vISSQN_U05" tamanho="15" visible="s" tpnode="elemento")"}},
    {"V", LINK_H, {HANDLE, CAMPO_HH, R"(nome="infAdProd_V01" tamanho="500" escape="s" visible="s" tpnode="elemento")"}},
    {"DI", LINK_H, {HANDLE, CAMPO_HH, R"(nome="nDI_I19" tamanho="12" visible="s" tpnode="elemento")"}},
    {"ADI", R"(mastersource="DI" masterfield="handle" keyfield="hDI")",
     {HANDLE, R"(nome="hDI" tamanho="10")", R"(nome="nAdicao_I26" tamanho="3" visible="s" tpnode="elemento")"}},
    {"L1", LINK_H, {HANDLE, CAMPO_HH, R"(nome="cProdANP_L102" tamanho="9" visible="s" tpnode="elemento")"}},
    {"X", "", {HANDLE, R"(nome="modFrete_X02" tamanho="1" visible="s" tpnode="elemento")"}},
    {"REBOQUE", "", {HANDLE, R"(nome="placa_X23" tamanho="8" visible="s" tpnode="elemento")"}},
    {"VOL", "", {HANDLE, R"(nome="qVol_X27" tamanho="15" visible="s" tpnode="elemento")"}},
    {"LACRE", R"(mastersource="VOL" masterfield="handle" keyfield="hVOL")",
     {HANDLE, R"(nome="hVOL" tamanho="10")", R"(nome="nLacre_X34" tamanho="60" visible="s" tpnode="elemento")"}},
    {"W", "", {HANDLE, R"(nome="vNF_W16" tamanho="15" visible="s" tpnode="elemento")"}},
    {"Y", "", {HANDLE, R"(nome="nFat_Y03" tamanho="60" visible="s" tpnode="elemento")"}},
    {"DUP", "", {HANDLE,
               R"(nome="nDup_Y08" tamanho="60" requerido="s" visible="s" tpnode="elemento")",
               R"(nome="vDup_Y10" tamanho="15" visible="s" tpnode="elemento")"}},
    {"Z", "", {HANDLE, R"(nome="infCpl_Z03" tamanho="5000" escape="s" visible="s" tpnode="elemento")"}},
    {"PROCREF", "", {HANDLE, R"(nome="nProc_Z11" tamanho="60" visible="s" tpnode="elemento")"}},
    {"OBSCONT", "", {HANDLE, R"(nome="xCampo_Z05" tamanho="20" visible="s" tpnode="atributo")"}},
    {"MANAGER", "", {HANDLE, R"(nome="nota_MANAGER" tamanho="20")"}},
    {"NREF", "", {HANDLE, R"(nome="refNFe_B13" tamanho="44" visible="s" tpnode="elemento")"}},
};

// The writers read every field of their layout: the fields and groups of the layout 2.00
// and 3.10 tables that the small dictionary lacks are added to it, plain and optional.
std::string CamposQueFaltam(const std::string& aGrupo, std::vector<std::string>& aNomes,
                            const TTabelaDicionario& aLayout) {
    const TGrupoTabela* g = aLayout.Grupo(aGrupo);
    // A group that this layout lacks adds nothing; the hand-written table or the other layout may
    // still supply it.
    if (!g) return {};
    std::string xml;
    // c is a copy because its enum, positions and flags are stripped below, while the layout table
    // has to keep its own.
    for (TCampoTabela c : g->Campos) {
        // aNomes grows with the fields added here, so the call for the next layout skips them too.
        // A field missing from the hand-written table but present in both layouts is therefore
        // written once, as the layout passed first defines it.
        if (std::find(aNomes.begin(), aNomes.end(), c.Nome) != aNomes.end()) continue;
        aNomes.push_back(c.Nome);
        c.Enum.clear();
        c.Rec.clear();
        std::erase_if(c.Flags, [](char f) { return f != 'a' && f != 'h'; });
        xml += "      " + CampoDoDicionario(c) + "\n";
    }
    return xml;
}

// The names of the fixture's own field entries ('nome="..."' leads each).
std::vector<std::string> Nomes(const std::vector<const char*>& aCampos) {
    std::vector<std::string> nomes;
    // Offset 6 is the first character of the name. In nome="hH" the closing quote is at 8, so 8 -
    // 6 = 2 characters are taken. An entry that does not begin with nome would give a wrong name,
    // and the layout's field could then be added a second time.
    for (const std::string c : aCampos) nomes.push_back(c.substr(6, c.find('"', 6) - 6));
    return nomes;
}

}  // namespace

std::string NFeDicionarioPequeno() {
    // The order decides which definition wins: 2.00 is consulted before 3.10 for missing fields
    // and missing groups alike.
    const TTabelaDicionario layouts[] = {CarregarTabelaDoLayout("2.00"), CarregarTabelaDoLayout("3.10")};
    std::vector<std::string> grupos;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dicionario>\n";
    const auto grupo = [&](const std::string& aNome, const std::vector<const char*>& aCampos,
                           const std::string& aLink) {
        // Registered here so that the second pass below skips the name; a group known to both
        // layouts but not to kGrupos is thus written once, with the link from 2.00.
        grupos.push_back(aNome);
        std::vector<std::string> nomes = Nomes(aCampos);
        xml += "  <" + aNome + ">\n    <campos>\n";
        for (const char* c : aCampos) xml += std::string("      <campo ") + c + "/>\n";
        for (const TTabelaDicionario& layout : layouts) xml += CamposQueFaltam(aNome, nomes, layout);
        xml += "    </campos>\n    <link " + aLink + "/>\n  </" + aNome + ">\n";
    };
    for (const TGrupo& g : kGrupos) grupo(g.Nome, g.Campos, g.Link);
    // Groups found in the layouts alone start with no fields of their own. The lambda collects
    // them from both tables, so a group first met in 2.00 also receives the fields that 3.10 adds.
    for (const TTabelaDicionario& layout : layouts)
        for (const TGrupoTabela& g : layout.Grupos)
            if (std::find(grupos.begin(), grupos.end(), g.Nome) == grupos.end())
                grupo(g.Nome, {}, LinkDoDicionario(g));
    return xml + "</dicionario>\n";
}

std::string GravarNFeDicionarioPequeno(const std::string& aPasta) {
    // The folder is joined as it is and must end with a separator, whereas GravarNFeDicionarioTX2
    // adds its own slash.
    const std::string path = aPasta + "NFeDataSets.xml";
    WriteFile(path, NFeDicionarioPequeno());
    return path;
}

std::string GravarNFeDicionarioTX2(const std::string& aPasta) {
    std::string xml = NFeDicionarioPequeno();
    // Removes the positions of the small dictionary first, so that just the ones listed below
    // remain. For rec="B=1" the leading blank, the name, the equals sign and the opening quote
    // take 6 characters; the closing quote is then at p + 9 and 10 characters are erased.
    for (size_t p; (p = xml.find(" rec=\"")) != std::string::npos;)
        xml.erase(p, xml.find('"', p + 6) + 1 - p);
    // The fields of record B take the positions 2 to 8 without a gap. CNPJ_GA02 is not in kGrupos,
    // so it has to come from a layout table.
    const std::pair<const char*, const char*> posicoes[] = {
        {"versao_A02", "A=2"},   {"cUF_B02", "B=2"},       {"cNF_B03", "B=3"},
        {"natOp_B04", "B=4"},    {"mod_B06", "B=5"},       {"serie_B07", "B=6"},
        {"nNF_B08", "B=7"},      {"dEmi_B09", "B=8"},      {"CNPJ_C02", "C02=2"},
        {"xNome_C03", "c=2"},    {"nItem_H02", "H=2"},     {"cProd_I02", "I=2"},
        {"xProd_I04", "I=3"},    {"CFOP_I08", "I=4"},      {"qVol_X27", "X26=2"},
        {"nLacre_X34", "X33=2"}, {"CNPJ_GA02", "GA02=2"},  {"xNome_E04", "E=2"},
        {"CST_N12", "N=2,C=2"},  // "C=2" is xNome_C03's: the first field in list order wins
    };
    // Each name must exist in the text: if find returns npos, replace throws std::out_of_range.
    // The closing quote is part of the search text, so a longer name with the same beginning is
    // not hit. The first occurrence alone receives the position.
    for (const auto& [nome, rec] : posicoes) {
        const std::string de = std::string("nome=\"") + nome + "\"";
        xml.replace(xml.find(de), de.size(), de + " rec=\"" + rec + "\"");
    }
    // Has to precede the write, and changes nothing when the folder is already there.
    std::filesystem::create_directories(aPasta);
    WriteFile(aPasta + "/NFeDataSets.xml", xml);
    return aPasta + "/NFeDataSets.xml";
}

// The last line is ended as well, and an empty list gives an empty text.
std::string TextoTX2(const std::vector<std::string>& aLinhas) {
    std::string texto;
    for (const std::string& l : aLinhas) texto += l + "\r\n";
    return texto;
}

}  // namespace zeb::test
