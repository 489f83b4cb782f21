#pragma once
// A snapshot, a server list and the two server objects for the web-service tests; the main
// object is a recording fake of PostSOAP unless a test connects another.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeData.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/velkor/VelkorSettings.h"
#include "platform/velkor/VelkorUnsupported.h"
#include "tests/support/zebTestSupport.h"

// Namespaces and declarations of the golden texts.
#define NFE "http://www.portalfiscal.inf.br/nfe"
#define WSDL NFE "/wsdl/"
#define SOAP12 "http://www.w3.org/2003/05/soap-envelope"
#define XSI_XSD \
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
#define DECL "<?xml version=\"1.0\" encoding=\"utf-8\"?>"

namespace zeb::test {

struct TSoapPost {
    std::string Url, Content, Action, Result, Namespace;
};

class TRecordingVelkor : public velkor::TzebVelkorUnsupported {
public:
    std::vector<TSoapPost> Posts;
    std::string Reply = "<resposta/>";

    std::string PostSOAP(WStr aURL, WStr aContent, WStr aSoapAction, WStr aResultTag,
                         WStr aTargetNamespace) override {
        Posts.push_back({aURL, aContent, aSoapAction, aResultTag, aTargetNamespace});
        return Reply;
    }
};

// Every service key of every version in the sections SP, RS, SVCAN and SVCRS, each with the
// URL "https://<section>.invalid/<key>".
inline std::string ServerListText(const std::vector<std::string>& extraLines = {}) {
    static const char* const kKeys[] = {
        "NfeStatusServico", "NfeCancelamento", "NfeConsulta", "NfeInutilizacao", "NfeRecepcao",
        "NfeRetRecepcao", "CadConsulta", "NfeStatusServico2", "NfeCancelamento2", "NfeConsulta2",
        "NfeInutilizacao2", "NfeRecepcao2", "NfeRetRecepcao2", "CadConsulta2", "NfeStatusServico3",
        "NfeConsulta3", "NfeInutilizacao3", "NfeRecepcao3", "NfeRetRecepcao3", "CadConsulta3",
        "NfeStatusServico4", "NfeConsulta4", "NfeInutilizacao4", "NfeRecepcao4", "NfeRetRecepcao4",
        "CadConsulta4"};
    std::string text;
    for (const char* section : {"SP", "RS", "SVCAN", "SVCRS"}) {
        text += std::string("[") + section + "]\n";
        for (const char* key : kKeys)
            text += std::string(key) + "=https://" + section + ".invalid/" + key + "\n";
        text += std::string("GTINConsulta1=https://gtin.") + section +
                ".invalid:8443/ws/ccgConsGTIN/ccgConsGTIN.asmx\n";
    }
    for (const std::string& line : extraLines) text += line + "\n";
    return text;
}

// The test PKI's signer as signing and client certificate, and its root as trust.
inline void UseTestCertificate(TzebVelkor& gov) {
    auto use = [](auto settings) {
        settings->SetCertificateType(velkor::ctFile);
        settings->SetCertificatePath(TestPki().File("signer.p12"));
        settings->SetCertificatePassword(TestPki().Password);
    };
    use(gov.SignerSettings());
    use(gov.HttpSettings());
    gov.Configure("CAFile", TestPki().File("ca.pem"));
}

// Element names with their namespaces, attributes and (withText) texts, depth first:
// equal for two texts that mean the same XML whatever prefixes they use.
inline std::string Shape(xmlNode* node, bool withText) {
    auto text = [](const xmlChar* s) { return std::string(reinterpret_cast<const char*>(s)); };
    std::string out;
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && withText) out += text(node->content);
        if (node->type != XML_ELEMENT_NODE) continue;
        out += "<" + text(node->name);
        if (node->ns) out += "{" + text(node->ns->href) + "}";
        for (xmlAttr* a = node->properties; a; a = a->next) {
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            out += " " + text(a->name) + "=" + text(v);
            xmlFree(v);
        }
        out += ">" + Shape(node->children, withText) + "</>";
    }
    return out;
}

inline std::string ShapeOf(const std::string& xml, bool withText = true) {
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return "not well-formed: " + xml;
    std::string shape = Shape(xmlDocGetRootElement(doc), withText);
    xmlFreeDoc(doc);
    return shape;
}

class TWebServiceFixture {
public:
    // fake: the main object is the recording fake; otherwise the real server.
    explicit TWebServiceFixture(TVersaoManual versao, const std::string& serverList = ServerListText(),
                                bool fake = true)
        : fServers((WriteFile(fDir / "servidores.ini", serverList), fDir / "servidores.ini")) {
        Data.ServersIni = &fServers;
        Data.Ambiente = akHomologacao;
        Data.AmbienteStr = "2";
        Data.UF = "SP";
        Data.LocalCode = "35";
        Data.VersaoManual = versao;
        Data.DiretorioTemplates = SourceDir() + "templates/" + VersionFolder(versao);
        if (fake) Gov.ConnectTo(Fake);
    }

    static std::string VersionFolder(TVersaoManual v) {
        static const char* const kFolders[] = {"vm30/", "vm30/", "vm40/", "vm50/", "vm50a/", "vm60/"};
        return kFolders[v];
    }

    TTempDir fDir;
    TIniFile fServers;
    TNFeData Data;
    std::shared_ptr<TRecordingVelkor> Fake = std::make_shared<TRecordingVelkor>();
    TzebVelkor Gov;
    TzebGovUtils Utils;
};

}  // namespace zeb::test
