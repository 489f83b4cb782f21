/*
 * Turns the plain-text source table of a dataset dictionary into the XML dictionary and a
 * description of its TX2 records. Parsing goes line by line into a TTabelaDicionario, and the
 * syntax checks happen there; the generators take the table as it stands and check nothing. The
 * table's order sets the order of groups and fields in the XML and of the records in the
 * description. ChavesRecDoDicionario goes the other way and reads the position keys out of XML
 * text.
 */
#include "NFeLayoutDictionary.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "zebTestSupport.h"

namespace zeb::test {

namespace {

TCampoTabela CampoOculto(const std::string& nome) { return {nome, 10, "h", "", ""}; }

// Accepts "[NAME]" or "[NAME > MASTER]". Tokens are split on whitespace, so the ">" needs a space
// on both sides.
TGrupoTabela AbrirGrupo(const std::string& linha, int numero) {
    const size_t fim = linha.find(']');
    if (fim == std::string::npos) throw std::runtime_error("line " + std::to_string(numero) + ": no ']'");
    std::istringstream in(linha.substr(1, fim - 1));
    TGrupoTabela g;
    std::string seta;
    in >> g.Nome >> seta >> g.Master;
    if (g.Nome.empty() || (!seta.empty() && (seta != ">" || g.Master.empty())))
        throw std::runtime_error("line " + std::to_string(numero) + ": bad group header");
    // The table does not list key fields: each group gets "handle", and a linked one also "h" plus
    // its master's name, the field LinkDoDicionario gives as keyfield.
    g.Campos.push_back(CampoOculto("handle"));
    if (!g.Master.empty()) g.Campos.push_back(CampoOculto("h" + g.Master));
    return g;
}

// "B=2" or "N02=2,N03=2": record ids of letters and digits, positions from 2.
bool RecValido(const std::string& rec) {
    std::istringstream in(rec);
    for (std::string chave; std::getline(in, chave, ',');) {
        const size_t igual = chave.find('=');
        if (igual == 0 || igual == std::string::npos || igual + 1 == chave.size()) return false;
        // igual is the first '=', so a second one in the same key fails this test.
        for (size_t i = 0; i < chave.size(); ++i)
            if (i != igual && !std::isalnum(static_cast<unsigned char>(chave[i]))) return false;
        // GerarDescricaoTX2 subtracts 2 from the position to get an index and relies on this lower
        // bound.
        if (chave.find_first_not_of("0123456789", igual + 1) != std::string::npos ||
            std::stoi(chave.substr(igual + 1)) < 2)
            return false;
    }
    // getline yields no empty last key for "B=2,", so a trailing comma is tested apart.
    return !rec.empty() && rec.back() != ',';
}

// name size flags [rec] [=enum]; "-" for no flags or no positions.
TCampoTabela LerCampo(const std::string& linha, int numero) {
    std::istringstream in(linha);
    TCampoTabela c;
    std::string tamanho, extra;
    in >> c.Nome >> tamanho >> c.Flags >> c.Rec;
    // Positions may be left out while an enum is given: in "CAMPO 1 r =0,1" the fourth token lands
    // in Rec and moves to Enum, leaving Rec empty.
    if (!c.Rec.empty() && c.Rec[0] == '=') c.Enum.swap(c.Rec);
    else in >> c.Enum;
    in >> extra;
    if (c.Rec == "-") c.Rec.clear();
    const bool enumOk = c.Enum.empty() || (c.Enum.size() > 1 && c.Enum[0] == '=');
    // Runs before the conversion below, so std::stoi gets digits alone. A token left over in extra
    // also rejects the entry.
    if (c.Nome.empty() || tamanho.empty() || c.Flags.empty() || !enumOk || !extra.empty() ||
        (!c.Rec.empty() && !RecValido(c.Rec)) ||
        tamanho.find_first_not_of("0123456789") != std::string::npos ||
        c.Flags.find_first_not_of("-arxth") != std::string::npos)
        throw std::runtime_error("line " + std::to_string(numero) + ": bad field entry");
    c.Tamanho = std::stoi(tamanho);
    if (c.Flags == "-") c.Flags.clear();
    if (!c.Enum.empty()) c.Enum.erase(0, 1);
    return c;
}

bool Tem(const TCampoTabela& c, char flag) { return c.Flags.find(flag) != std::string::npos; }

std::string Atributo(const char* nome, const std::string& valor) {
    return std::string(" ") + nome + "=\"" + valor + "\"";
}

}  // namespace

// Optional attributes are written only when set, tpnode in both cases. The hidden flag shows as a
// missing visible attribute.
std::string CampoDoDicionario(const TCampoTabela& c) {
    std::string xml = "<campo" + Atributo("nome", c.Nome) + Atributo("tamanho", std::to_string(c.Tamanho));
    if (Tem(c, 'x')) xml += Atributo("escape", "s");
    if (Tem(c, 'r')) xml += Atributo("requerido", "s");
    if (Tem(c, 't')) xml += Atributo("tagvazia", "s");
    if (!Tem(c, 'h')) xml += Atributo("visible", "s");
    xml += Atributo("tpnode", Tem(c, 'a') ? "atributo" : "elemento");
    if (!c.Enum.empty()) xml += Atributo("enum", c.Enum);
    if (!c.Rec.empty()) xml += Atributo("rec", c.Rec);
    return xml + "/>";
}

std::string LinkDoDicionario(const TGrupoTabela& g) {
    if (g.Master.empty()) return {};
    return Atributo("mastersource", g.Master) + Atributo("masterfield", "handle") +
           Atributo("keyfield", "h" + g.Master);
}

// The pointer refers into Grupos and holds only while that vector is unchanged; nullptr when no
// group has the name.
const TGrupoTabela* TTabelaDicionario::Grupo(const std::string& nome) const {
    for (const TGrupoTabela& g : Grupos)
        if (g.Nome == nome) return &g;
    return nullptr;
}

TTabelaDicionario LerTabelaDicionario(const std::string& texto) {
    TTabelaDicionario t;
    std::istringstream in(texto);
    std::string linha;
    bool noCabecalho = true;
    // Blank and comment lines count too, so the number in an error is the line's place in the
    // text.
    for (int numero = 1; std::getline(in, linha); ++numero) {
        if (linha.empty()) continue;
        if (linha[0] == '#') {
            // The header is the comment block up to its first bare "#".
            if (linha == "#") noCabecalho = false;
            if (noCabecalho && t.Grupos.empty()) t.Cabecalho.push_back(linha.substr(linha.size() > 1 ? 2 : 1));
            continue;
        }
        // A group or field line also ends the header, so later comments stay out of Cabecalho even
        // without a bare "#".
        noCabecalho = false;
        if (linha[0] == '[') {
            t.Grupos.push_back(AbrirGrupo(linha, numero));
        } else {
            if (t.Grupos.empty()) throw std::runtime_error("line " + std::to_string(numero) + ": field before any group");
            t.Grupos.back().Campos.push_back(LerCampo(linha, numero));
        }
    }
    return t;
}

std::string GerarDicionario(const TTabelaDicionario& tabela) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\n";
    for (const std::string& l : tabela.Cabecalho) xml += "  " + l + "\n";
    xml += "  Generated from its source table; edit the table, not this file.\n-->\n<NFeDataSets>\n";
    for (const TGrupoTabela& g : tabela.Grupos) {
        xml += "  <" + g.Nome + ">\n    <campos>\n";
        for (const TCampoTabela& c : g.Campos) xml += "      " + CampoDoDicionario(c) + "\n";
        // A group without a master still gets a link element, with no attributes.
        xml += "    </campos>\n    <link" + LinkDoDicionario(g) + "/>\n  </" + g.Nome + ">\n";
    }
    return xml + "</NFeDataSets>\n";
}

// Inverts the table: fields name their positions, the result lists the fields of a record. With
// "B=2" on field X and "B=4" on field Y, record B becomes "B|X|-|Y|".
std::string GerarDescricaoTX2(const TTabelaDicionario& tabela, const std::string& layout) {
    std::vector<std::pair<std::string, std::vector<std::string>>> registros;
    for (const TGrupoTabela& g : tabela.Grupos)
        for (const TCampoTabela& c : g.Campos) {
            std::istringstream in(c.Rec);
            for (std::string chave; std::getline(in, chave, ',');) {
                const std::string id = chave.substr(0, chave.find('='));
                const size_t posicao = std::stoul(chave.substr(id.size() + 1));
                auto r = std::find_if(registros.begin(), registros.end(),
                                      [&](const auto& e) { return e.first == id; });
                // Adding at the end keeps the order of first appearance. The iterator is taken
                // from insert because growth may invalidate the old one.
                if (r == registros.end()) r = registros.insert(registros.end(), {id, {}});
                if (r->second.size() < posicao - 1) r->second.resize(posicao - 1, "-");
                // When two fields claim the same position, the later one in the table stays.
                r->second[posicao - 2] = c.Nome;
            }
        }
    std::string texto =
        "# TX2 records of the NF-e layout " + layout + ": a line per record, its id and then the\n"
        "# field that each position stores, from position 2 on (\"-\": a position this layout does\n"
        "# not use). Generated from NFeDataSets_v" + layout + ".txt; edit the table, not this file.\n";
    for (const auto& [id, campos] : registros) {
        texto += id;
        for (const std::string& c : campos) texto += "|" + c;
        texto += "|\n";
    }
    return texto;
}

std::vector<std::string> ChavesRecDoDicionario(const std::string& xml) {
    std::vector<std::string> chaves;
    // The leading space keeps longer attribute names ending in "rec" from matching; the 6 below is
    // the length of this pattern.
    for (size_t p = xml.find(" rec=\""); p != std::string::npos; p = xml.find(" rec=\"", p + 1)) {
        std::istringstream in(xml.substr(p + 6, xml.find('"', p + 6) - p - 6));
        for (std::string chave; std::getline(in, chave, ',');) chaves.push_back(chave);
    }
    return chaves;
}

// The path is joined without a separator, so SourceDir() has to end in one.
std::string TabelaDoLayout(const std::string& layout) {
    return SourceDir() + "templates/NFeDataSets_v" + layout + ".txt";
}

std::string DicionarioDoLayout(const std::string& layout) {
    return SourceDir() + "templates/NFeDataSets_v" + layout + ".xml";
}

std::string DescricaoTX2DoLayout(const std::string& layout) {
    return SourceDir() + "templates/NFeDataSets_v" + layout + "_TX2.txt";
}

TTabelaDicionario CarregarTabelaDoLayout(const std::string& layout) {
    return LerTabelaDicionario(ReadFile(TabelaDoLayout(layout)));
}

}  // namespace zeb::test
