/*
 * Checks NFe documents against XSD files on disk and reports each schema error as a rejection
 * entry. The settings live in one map keyed by dispatch id; they choose the schema folder, the
 * wording of the entries and the form of the answer, and LoadConfig and SaveConfig move them from
 * and to an INI file. ValidarXml gets its entries from Auditar, which picks the schema through
 * Esquema. ShowHtml reads the entries back out of a JSON answer and hands a page to the viewer,
 * which all controls share. A static object registers the class when the library loads, so the
 * viewer is the one part a program has to set itself.
 */
#include "platform/ormitex/OrmitexControl.h"

#include <libxml/tree.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportHtml.h"
#include "platform/velkor/VelkorSchema.h"
#include "platform/velkor/VelkorSecrets.h"
#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::ormitex {

namespace {

const char* const kNFeNamespace = "http://www.portalfiscal.inf.br/nfe";
const char* const kRejeicao = "225 - Rejeição: Falha no Schema XML da NFe";
const char* const kSecao = "ORMITEX";
constexpr long kENotImpl = static_cast<long>(0x80004001);  // E_NOTIMPL

// The 24 settings: dispatch id, name in the configuration file, text or number, secret.
struct TPropriedade {
    int DispId;
    const char* Nome;
    // Decides which alternative the stored value holds: a string when true, an int when false.
    // Texto and Numero rely on it.
    bool Texto;
    // Affects only the configuration file, where the value is kept encrypted; the map in memory
    // holds it as plain text.
    bool Segredo;
};
const TPropriedade kPropriedades[] = {
    {DISPID_Ormitex_Senha, "Senha", true, true},
    {DISPID_Ormitex_Login, "Login", true, false},
    {DISPID_Ormitex_Servidor, "Servidor", true, false},
    {DISPID_Ormitex_ExibirRegrasValidacao, "ExibirRegrasValidacao", false, false},
    {DISPID_Ormitex_CodigoProduto, "CodigoProduto", false, false},
    {DISPID_Ormitex_Estagio, "Estagio", false, false},
    {DISPID_Ormitex_TemplateHtml, "TemplateHtml", true, false},
    {DISPID_Ormitex_HeigthHtml, "HeigthHtml", false, false},
    {DISPID_Ormitex_WidthHtml, "WidthHtml", false, false},
    {DISPID_Ormitex_HtmlBaseUrl, "HtmlBaseUrl", true, false},
    {DISPID_Ormitex_TipoResposta, "TipoResposta", false, false},
    {DISPID_Ormitex_TotalRejeicao, "TotalRejeicao", true, false},
    {DISPID_Ormitex_LinguagemResposta, "LinguagemResposta", false, false},
    {DISPID_Ormitex_ModoOperacao, "ModoOperacao", false, false},
    {DISPID_Ormitex_DiretorioEsquemas, "DiretorioEsquemas", true, false},
    {DISPID_Ormitex_DiretorioLogErro, "DiretorioLogErro", true, false},
    {DISPID_Ormitex_DiretorioTemplates, "DiretorioTemplates", true, false},
    {DISPID_Ormitex_DiretorioRegras, "DiretorioRegras", true, false},
    {DISPID_Ormitex_UsuarioProxy, "UsuarioProxy", true, false},
    {DISPID_Ormitex_SenhaProxy, "SenhaProxy", true, true},
    {DISPID_Ormitex_ServidorProxy, "ServidorProxy", true, false},
    {DISPID_Ormitex_PortaProxy, "PortaProxy", false, false},
    {DISPID_Ormitex_AtualizarRegrasAutomaticamente, "AtualizarRegrasAutomaticamente", false, false},
    {DISPID_Ormitex_TimeOut, "TimeOut", false, false},
};

// An unknown id raises here, so GetProperty and SetProperty reach the map only with ids that it
// holds.
const TPropriedade& Propriedade(int dispId) {
    for (const TPropriedade& p : kPropriedades)
        if (p.DispId == dispId) return p;
    throw EServerError("Unknown property of the validator control: " + std::to_string(dispId), E_INVALIDARG);
}

// The schema of each document the local audit knows, by root element and version.
struct TEsquema {
    const char* Raiz;
    const char* Arquivo;
};
const TEsquema kEsquemas[] = {{"NFe", "nfe"}, {"enviNFe", "enviNFe"}, {"nfeProc", "procNFe"}};
// Versions are compared as exact text, so "4.0" does not find the entry for "4.00".
const char* const kPastas[][2] = {{"4.00", "vm60"}, {"3.10", "vm50a"}};

// A null node, a missing attribute and an empty one all give an empty string. xmlGetProp returns a
// copy that the caller owns, hence the xmlFree.
std::string Atributo(const xmlNode* node, const char* name) {
    xmlChar* v = node ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)) : nullptr;
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Looks at direct children only and compares the local name, whatever the namespace. Null when
// there is no match or no node.
const xmlNode* Filho(const xmlNode* node, const char* name) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0) return c;
    return nullptr;
}

std::string Json(const std::string& s) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c == '<' || c == '>' || c == '&')
            out += std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

// The strings of the "rejeicoes" array of an answer of this control; empty for another text.
std::vector<std::string> EntradasDoJson(const std::string& json) {
    std::vector<std::string> out;
    size_t p = json.find("\"rejeicoes\":[");
    if (p == std::string::npos) return out;
    // Skips the 13 characters of the key, colon and bracket just found, leaving p on the first
    // quote, or on the closing bracket of an empty array, which ends the loop at once. The search
    // text must match what ValidarXml writes, without spaces.
    p += 13;
    while (p < json.size() && json[p] == '"') {
        std::string s;
        for (++p; p < json.size() && json[p] != '"'; ++p) {
            if (json[p] != '\\' || p + 1 >= json.size()) {
                s += json[p];
            } else if (json[++p] == 'u' && p + 4 < json.size()) {
                s += static_cast<char>(std::stoi(json.substr(p + 1, 4), nullptr, 16));
                p += 4;
            } else {
                s += json[p];
            }
        }
        out.push_back(s);
        // Steps over the closing quote; the comma after it, if there is one, leads to the next
        // string.
        ++p;
        if (p < json.size() && json[p] == ',') ++p;
    }
    return out;
}

std::mutex gViewerMutex;
TOrmitexHtmlViewer gViewer;

// The local stand-in of the validator control.
class TOrmitexControl : public IzebOrmitex {
public:
    // Gives every setting a value of its own type from the start, which lets Numero and Texto read
    // any of them without checking that it exists.
    TOrmitexControl() {
        for (const TPropriedade& p : kPropriedades)
            fValores[p.DispId] = p.Texto ? TOrmitexValue(std::string()) : TOrmitexValue(0);
    }

    TOrmitexValue GetProperty(int dispId) override { return fValores.at(Propriedade(dispId).DispId); }

    void SetProperty(int dispId, const TOrmitexValue& value) override {
        const TPropriedade& p = Propriedade(dispId);
        // Keeps each setting at the type its table entry names; without this check a later
        // std::get in Numero or Texto would throw.
        if (p.Texto != std::holds_alternative<std::string>(value))
            throw EServerError(std::string("Type mismatch for the validator setting ") + p.Nome, E_INVALIDARG);
        fValores[dispId] = value;
    }

    std::string ValidarXml(const std::string& aXml, const std::string& aDelimitador) override {
        if (Numero(DISPID_Ormitex_ModoOperacao) == 1)
            throw EServerError(
                "O modo cliente do validador não está disponível nesta plataforma: a auditoria local verifica "
                "apenas os esquemas oficiais.");
        // A document without a usable schema raises here, before the total is updated, so
        // TotalRejeicao then keeps the count of the previous audit.
        const std::vector<std::string> entradas = Auditar(aXml);
        // Stored as text because the table declares this setting as text: two entries give "2".
        fValores[DISPID_Ormitex_TotalRejeicao] = std::to_string(entradas.size());
        if (Numero(DISPID_Ormitex_TipoResposta) == 1) {
            std::string json = "{\"totalRejeicao\":" + std::to_string(entradas.size()) + ",\"rejeicoes\":[";
            // Entries "a" and "b" give {"totalRejeicao":2,"rejeicoes":["a","b"]}. EntradasDoJson
            // reads this exact layout, so the two must change together.
            for (size_t i = 0; i < entradas.size(); ++i) json += (i ? "," : "") + Json(entradas[i]);
            return json + "]}";
        }
        return Join(entradas, aDelimitador.empty() ? "\r\n" : aDelimitador);
    }

    void LoadConfig(const std::string& aConfiINI) override {
        // Raises before any setting is touched, so a wrong path leaves the control as it was.
        if (!FileExists(aConfiINI)) throw EServerError("Arquivo de configuração do validador não encontrado: " + aConfiINI);
        TMemIniFile ini(aConfiINI);
        for (const TPropriedade& p : kPropriedades) {
            if (p.Texto) {
                const std::string v = ini.ReadString(kSecao, p.Nome, Texto(p.DispId));
                fValores[p.DispId] = p.Segredo ? velkor::Decrypt(v) : v;
            } else {
                // The current number is the default, so one missing from the file stays unchanged.
                fValores[p.DispId] = ini.ReadInteger(kSecao, p.Nome, Numero(p.DispId));
            }
        }
    }

    void SaveConfig(const std::string& aConfiINI) override {
        RestrictToOwner(aConfiINI);  // it holds the passwords
        TMemIniFile ini(aConfiINI);
        for (const TPropriedade& p : kPropriedades) {
            if (!p.Texto) {
                ini.WriteInteger(kSecao, p.Nome, Numero(p.DispId));
            } else {
                const std::string v = Texto(p.DispId);
                // An empty password is written as an empty value and not encrypted.
                ini.WriteString(kSecao, p.Nome, p.Segredo && !v.empty() ? velkor::Encrypt(v) : v);
            }
        }
        // The values above go only to the copy in memory; this call writes them to disk.
        ini.UpdateFile();
    }

    void ShowHtml(const std::string& aJSON) override {
        TOrmitexHtmlViewer viewer;
        {
            std::lock_guard<std::mutex> lock(gViewerMutex);
            // Copied under the lock and called after it is released, so a viewer may itself call
            // SetHtmlViewer without a deadlock and a slow one blocks nobody else.
            viewer = gViewer;
        }
        if (!viewer) throw EServerError("ShowHtml: the result window is not supported on this platform", kENotImpl);
        std::string corpo;
        // Text that is not a JSON answer of this control gives an empty list; the page still shows
        // it whole in the block below.
        for (const std::string& e : EntradasDoJson(aJSON)) corpo += "<li>" + velkor::HtmlEscape(e) + "</li>";
        const std::string pagina =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Auditoria</title></head><body>"
            "<h1>Resultado da auditoria</h1><ul>" + corpo + "</ul><pre>" + velkor::HtmlEscape(aJSON) + "</pre></body></html>";
        const std::string arquivo = IncludeTrailingPathDelimiter(CreateUniqueTempDir("ormitex")) + "auditoria.html";
        // Comes before the viewer call, since the viewer receives only the path. Mode 0600 limits
        // the file to its owner.
        SaveStringToFile(arquivo, pagina, 0600);
        viewer(arquivo);
    }

    void DownloadRegras() override {
        throw EServerError("O download de regras do validador não está disponível nesta plataforma.");
    }

private:
    // The id must belong to a number setting, as std::get throws for the other type; Texto has the
    // same rule for text settings.
    int Numero(int dispId) const { return std::get<int>(fValores.at(dispId)); }
    std::string Texto(int dispId) const { return std::get<std::string>(fValores.at(dispId)); }

    // One entry per schema error of the document; a document that does not parse is one.
    std::vector<std::string> Auditar(const std::string& aXml) {
        const bool detalhe = Numero(DISPID_Ormitex_ExibirRegrasValidacao) != 0;
        auto entrada = [&](const std::string& erro) {
            return detalhe ? std::string(kRejeicao) + " (" + erro + ")" : std::string(kRejeicao);
        };
        velkor::TXmlDocPtr doc;
        try {
            doc = velkor::ParseXml(aXml);
        } catch (const EServerError& e) {
            // A document that cannot be parsed counts as rejected with one entry, not as a failed
            // call.
            return {entrada("line 0: " + e.Message())};
        }
        // Outside both try blocks, so an unsupported document or an absent schema file reaches the
        // caller as an error and is not counted as a rejection.
        const std::string xsd = Esquema(xmlDocGetRootElement(doc.get()));
        std::string erros;
        try {
            velkor::ValidateSchema(aXml, kNFeNamespace, xsd, erros);
            return {};
        } catch (const EServerError&) {
            std::vector<std::string> entradas;
            // Empty pieces are dropped: "a\r\nb\r\n" gives two entries, with none for the end of
            // the text.
            for (const std::string& e : Split(erros, "\r\n"))
                if (!e.empty()) entradas.push_back(entrada(e));
            return entradas;
        }
    }

    // The official schema of the document in the schema folder; raises for a document or a
    // layout that has none here.
    std::string Esquema(const xmlNode* raiz) const {
        // A missing root gives an empty name, which matches no table entry and raises below.
        const std::string nome = raiz ? reinterpret_cast<const char*>(raiz->name) : "";
        const char* arquivo = nullptr;
        for (const TEsquema& e : kEsquemas)
            if (nome == e.Raiz) arquivo = e.Arquivo;
        if (!arquivo)
            throw EServerError("O validador local audita documentos NFe, enviNFe e nfeProc, não " + nome + ".");
        // An NFe carries its version on the infNFe child, the other two roots on themselves. When
        // it is absent the text is empty, no folder matches and the last throw is reached.
        const std::string versao = Atributo(nome == "NFe" ? Filho(raiz, "infNFe") : raiz, "versao");
        for (const auto& [v, pasta] : kPastas) {
            if (versao != v) continue;
            // An NFe of version 4.00 with the schema folder "/x" gives "/x/vm60/nfe_v4.00.xsd".
            const std::string xsd = IncludeTrailingPathDelimiter(Texto(DISPID_Ormitex_DiretorioEsquemas)) + pasta +
                                    "/" + arquivo + "_v" + versao + ".xsd";
            if (!FileExists(xsd)) throw EServerError("Esquema oficial não encontrado: " + xsd);
            return xsd;
        }
        throw EServerError("O validador local não tem os esquemas do leiaute " + versao + " (" + nome + ").");
    }

    // Keyed by dispatch id. The constructor fixes the set of keys; later code only replaces
    // values.
    std::map<int, TOrmitexValue> fValores;
};

// The stand-in is the control of this platform from the moment the library loads.
const struct TRegistro {
    // Can run before main and in any order among the units, because the registry is built on its
    // first use.
    TRegistro() { RegisterStandIn(); }
} gRegistro;

}  // namespace

// An empty viewer makes ShowHtml raise again, as it does before one is set.
void SetHtmlViewer(TOrmitexHtmlViewer viewer) {
    std::lock_guard<std::mutex> lock(gViewerMutex);
    gViewer = std::move(viewer);
}

void RegisterStandIn() {
    // Each creation gives a separate control with its own default settings. Calling this again
    // replaces whatever factory the class id has by then; controls already created are not
    // affected.
    RegisterComClass(CLASS_zebOrmitex, [] { return TInterfacePtr(std::make_shared<TOrmitexControl>()); });
}

}  // namespace zeb::ormitex
