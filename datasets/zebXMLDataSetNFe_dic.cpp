// Reading the dictionary file and building the groups from it. The file is parsed by the
// server's hardened XML parser; each element is read with one XPath query that returns its
// attributes with their presence and length, so values may hold any character.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// ConsultaAtributos and LerElemento must be given the same list, because the query result carries
// values by position and without names.
const std::vector<std::string> kAtributosCampo = {"nome",  "tamanho", "escape", "requerido",
                                                  "tagvazia", "visible", "tpnode", "enum",
                                                  "dica",  "display", "rec"};
const std::vector<std::string> kAtributosLink = {"mastersource", "masterfield", "keyfield"};

// concat(count(/*/@*), ';', count(/*/@a), ':', string-length(/*/@a), ':', /*/@a, ...)
std::string ConsultaAtributos(const std::vector<std::string>& nomes) {
    // The result starts with the count of all attributes, then gives presence, length and value
    // for each listed name. For an element with nome "ab" and tamanho "60", and no escape, it
    // begins "2;1:2:ab1:2:600:0:". The length says where a value ends, so a value may itself
    // contain colons or digits.
    std::string q = "concat(count(/*/@*),';'";
    for (const std::string& n : nomes)
        q += ",count(/*/@" + n + "),':',string-length(/*/@" + n + "),':',/*/@" + n;
    return q + ")";
}

int LerNumero(const std::string& s, size_t& at, char fim) {
    const size_t end = s.find(fim, at);
    if (end == std::string::npos) throw EServerError("unexpected attribute query result");
    const int n = StrToInt(s.substr(at, end - at));
    // Moves past the separator, so the next read starts at the following number or at the value
    // itself.
    at = end + 1;
    return n;
}

// The element's name and the listed attributes it carries; true when it has any attribute.
bool LerElemento(TzebGovUtils& u, const std::string& markup, const std::vector<std::string>& nomes,
                 const std::string& consulta, TDicNode& node) {
    node.Name = u.GetNodeBaseName(markup);
    std::string r;
    u.XPathSelectSingleNode(markup, consulta, r, "", true);
    size_t at = 0;
    const int total = LerNumero(r, at, ';');
    for (const std::string& nome : nomes) {
        const int presente = LerNumero(r, at, ':');
        const int tamanho = LerNumero(r, at, ':');
        // XPath counts characters while the string holds UTF-8 bytes, so the end is converted.
        // "ção" has length 3 but takes 5 bytes; adding 3 would cut it and misread every attribute
        // after it.
        const size_t fim = at + ByteOffsetOfChar(r.substr(at), tamanho + 1);
        // A present but empty attribute is listed with "", while an absent one is left out, which
        // keeps HasAttribute meaningful.
        if (presente) node.Attributes.emplace_back(nome, r.substr(at, fim - at));
        at = fim;
    }
    return total > 0;
}

TStringList Filhos(TzebGovUtils& u, const std::string& markup) {
    TStringList filhos;
    // Each child comes back as markup of its own, so the same root-based queries can be run on it
    // in turn.
    u.XPathSelectNodes(markup, "/*/*", filhos, "", false);
    return filhos;
}

// Group element -> [field container with the field elements, link element].
TDicNode LerGrupo(TzebGovUtils& u, const std::string& markup) {
    TDicNode grupo;
    grupo.Name = u.GetNodeBaseName(markup);
    const TStringList filhos = Filhos(u, markup);
    // Children are told apart by position, not by name: the first holds the fields, the second the
    // link. Any further ones are ignored.
    for (int i = 0; i < filhos.Count() && i < 2; ++i) {
        TDicNode filho;
        if (i == 0) {
            filho.Name = u.GetNodeBaseName(filhos[i]);
            const TStringList campos = Filhos(u, filhos[i]);
            static const std::string consulta = ConsultaAtributos(kAtributosCampo);
            for (int c = 0; c < campos.Count(); ++c) {
                TDicNode campo;
                LerElemento(u, campos[c], kAtributosCampo, consulta, campo);
                filho.Children.push_back(std::move(campo));
            }
        } else {
            static const std::string consulta = ConsultaAtributos(kAtributosLink);
            LerElemento(u, filhos[i], kAtributosLink, consulta, filho);
        }
        grupo.Children.push_back(std::move(filho));
    }
    return grupo;
}

// Only a lower-case "s" counts as yes. An absent "visible" therefore makes a field invisible, and
// PossuiDadosCampo then ignores its content.
bool Sim(const TDicNode& n, const char* atributo) { return n.Attribute(atributo) == "s"; }

}  // namespace

TDicNode TzebXMLDataSetNFe::LoadDicXML() {
    const std::string path = ExpandFileName(fXMLDicionario);
    if (!FileExists(path))
        throw EzebDataSetFileNotFoundException("Arquivo: %s não encontrado.", {fXMLDicionario},
                                               fDiretorioLogErro);
    try {
        const std::string xml = LoadFileToString(path);
        TzebGovUtils& u = Utils();
        TDicNode raiz;
        raiz.Name = u.GetNodeBaseName(xml);
        const TStringList grupos = Filhos(u, xml);
        for (int i = 0; i < grupos.Count(); ++i) raiz.Children.push_back(LerGrupo(u, grupos[i]));
        return raiz;
    } catch (const EzebNFeException&) {
        throw;
    } catch (const Exception&) {
        throw EzebDataSetLoadTemplateException("Erro no arquivo %s .", {fXMLDicionario},
                                               fDiretorioLogErro);
    }
}

void TzebXMLDataSetNFe::CreateListDataSets() {
    // The whole dictionary is read before any group is built, so a file that can't be loaded adds
    // no groups.
    const TDicNode raiz = LoadDicXML();
    std::string nome;
    int tamanho = 0;  // carried from field to field and from group to group
    for (const TDicNode& grupo : raiz.Children) BuildGroup(grupo, nome, tamanho);
    // Done after the loop because a group may name a master that is built later.
    if (fActiveMasterSource) SetActiveMasterSource(true);
}

// Builds one group and appends it to the list as the last step. If anything throws before that,
// the unfinished group is freed, while groups built earlier remain in the list.
void TzebXMLDataSetNFe::BuildGroup(const TDicNode& aGroupNode, std::string& aNome, int& aTamanho) {
    auto group = std::make_unique<TXmlDataSetNFe>();
    group->SetName(aGroupNode.Name);
    const std::vector<TDicNode> vazio;
    const auto& campos = aGroupNode.Children.empty() ? vazio : aGroupNode.Children[0].Children;
    for (const TDicNode& elemento : campos) {
        // A field without "nome" takes the previous name. Within one group the repetition check
        // then refuses it, but the first field of a group may inherit the last name of the group
        // before.
        if (elemento.HasAttribute("nome")) aNome = elemento.Attribute("nome");
        // Without "tamanho" the previous size stays in force: a field after one of size 60 also
        // gets 60. A value that is present but not a number is an error.
        if (elemento.HasAttribute("tamanho") && !TryStrToInt(elemento.Attribute("tamanho"), aTamanho))
            throw EzebDataSetLoadTemplateException(
                "Tamanho %s inválido no campo %s do grupo %s.",
                {elemento.Attribute("tamanho"), aNome, aGroupNode.Name}, fDiretorioLogErro);
        if (group->FindField(aNome))
            throw EzebDataSetLoadTemplateException("Campo %s repetido no grupo %s.",
                                                   {aNome, aGroupNode.Name}, fDiretorioLogErro);
        std::unique_ptr<TXmlFieldNFe> field = CreateXmlField(*group);
        field->SetFieldName(aNome);
        // Campo and its index depend on this form, group name followed by field name.
        field->SetName(group->Name() + aNome);
        field->SetPermiteEscapar(Sim(elemento, "escape"));
        // Needs the escape flag set just before. A field of 60 that escapes gets a Size of 80,
        // leaving room for entities, while the mapped size stays 60 and limits the text as a
        // reader sees it.
        field->SetSize(field->GetPermiteEscapar() ? aTamanho + 20 : aTamanho);
        field->SetTamanhoMapeadoDataSet(aTamanho);
        field->SetRequired(Sim(elemento, "requerido"));
        field->SetGeraTagVazia(Sim(elemento, "tagvazia"));
        field->SetVisible(Sim(elemento, "visible"));
        // The pointer is taken before ownership moves to the group; it stays usable because the
        // group keeps the field alive.
        TXmlFieldNFe* attached = field.get();
        group->AddField(std::move(field));
        GetAtributosComplementares(elemento, *attached);
    }
    // The link element is required even for a group without a master. A group with no children at
    // all passes the loop with no fields and is refused here.
    if (aGroupNode.Children.size() < 2)
        throw EzebDataSetLoadTemplateException("Erro ao criar lista de datasets.",
                                               fDiretorioLogErro);
    const TDicNode& link = aGroupNode.Children[1];
    // Without any of the three link attributes the master source stays empty, which marks a group
    // that Incluir opens directly.
    if (!link.Attributes.empty()) {
        group->SetXmlMasterSource(link.Attribute("mastersource"));
        group->SetXMLMasterField(link.Attribute("masterfield"));
        group->SetXMLKeyField(link.Attribute("keyfield"));
    }
    // The record structure is made from the fields present at this point, so all of them have to
    // be added before this call.
    group->CreateDataSet();
    InstallHandlers(*group);
    fListDataSets.push_back(std::move(group));
}

}  // namespace zeb
