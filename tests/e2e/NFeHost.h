#pragma once
// A host program's set-up of the main component against the tax-authority simulator: state
// SP in homologation, the signer certificate of the test PKI, the simulator's server list
// and (when trusted) its CA, and folders of its own for logs, recipient files and schemas.
#include <string>
#include <vector>

#include "core/zebNFe.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeUtilsTest.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebSefazSignatures.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

// The base directory (the executable's directory of the design) of one host.
struct TBaseDirectory {
    TTempDir Dir{"nfehost"};
    TBaseDirectory() { SetApplicationDir(Dir.Path()); }
    ~TBaseDirectory() { SetApplicationDir(""); }
};

// TComponente: the main component, one derived from it, or another component on its base.
template <class TComponente>
class TNFeHostDe : public TBaseDirectory {
public:
    explicit TNFeHostDe(bool trustSimulator = true, const std::string* mapping = nullptr) {
        NFe.SetUF("SP");
        NFe.SetCNPJ("11222333000181");
        NFe.SetAmbiente(akHomologacao);
        NFe.SetTipoCertificado(ckFile);
        NFe.SetCaminhoCertificado(TestPki().File("signer.p12"));
        NFe.SetSenhaCertificado(TestPki().Password);
        NFe.SetArquivoServidoresHom(Sim.ServersFile());
        NFe.SetDiretorioLog(Dir / "Log/");
        if constexpr (requires { NFe.SetDiretorioXmlDestinatario(std::string()); })
            NFe.SetDiretorioXmlDestinatario(Dir / "XmlDestinatario/");
        NFe.SetDiretorioEsquemas(MakeSchemaFolder(Dir.Path(), "vm60", mapping));
        NFe.SetValidarEsquemaAntesEnvio(true);
        // The simulator's server certificate chains to the test CA, which a host adds to
        // the trusted roots as it adds the ICP-Brasil ones.
        if (trustSimulator) NFe.GetGov().Configure("CAFile", Sim.CAFile());
    }

    // Names of the files in a folder of the base directory, sorted.
    std::vector<std::string> Files(const std::string& folder) const {
        if (!DirectoryExists(Dir / folder)) return {};
        return ListDirectory(Dir / folder, "*");
    }
    std::string Read(const std::string& path) const { return ReadFile(Dir / path); }
    // The exception log in a folder of its own ("LogErro/"); ExceptionLog() reads it.
    void UseExceptionLogFolder() {
        ForceDirectories(Dir / "LogErro/");
        NFe.SetDiretorioLogErro(Dir / "LogErro/");
    }
    std::string ExceptionLog() const {
        return FileExists(Dir / "LogErro/nfe_exception.log") ? Read("LogErro/nfe_exception.log") : "";
    }

    TSefazSimulator Sim;
    TComponente NFe;
};
using TNFeHost = TNFeHostDe<TzebNFe>;

// A schema folder for the requests of layouts 1.10 and 2.00, whose official schemas are not
// at hand: a lax schema that only names the request elements and requires their versao; the
// registry query keeps its official schema.
inline std::string EsquemasDaCamada(const std::string& base, const std::string& pasta) {
    const std::string mapping =
        "[ValidarXML]\r\nSTATUS=camada.xsd\r\nENVIO=camada.xsd\r\nCONSULTANF=camada.xsd\r\n"
        "CONSULTARECIBO=camada.xsd\r\nINUTILIZACAO=camada.xsd\r\nCONSULTACADASTRO=consCad_v2.00.xsd\r\n";
    const std::string raiz = MakeSchemaFolder(base, pasta, &mapping);
    std::string elementos;
    for (const char* e : {"consStatServ", "enviNFe", "consSitNFe", "consReciNFe", "inutNFe"})
        elementos += std::string("<xs:element name=\"") + e + "\" type=\"TMensagem\"/>";
    WriteFile(raiz + pasta + "/camada.xsd",
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
              "targetNamespace=\"http://www.portalfiscal.inf.br/nfe\" xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "elementFormDefault=\"qualified\"><xs:complexType name=\"TMensagem\"><xs:sequence>"
              "<xs:any processContents=\"skip\" minOccurs=\"1\" maxOccurs=\"unbounded\"/></xs:sequence>"
              "<xs:attribute name=\"versao\" use=\"required\"><xs:simpleType><xs:restriction base=\"xs:string\">"
              "<xs:pattern value=\"[12]\\.[0-9]{2}\"/></xs:restriction></xs:simpleType></xs:attribute>"
              "</xs:complexType>" + elementos + "</xs:schema>");
    return raiz;
}

// E-mail settings of a host sending to the loopback SMTP sink on port: the sink's login over
// STARTTLS, one attempt.
inline void UsarSmtpSink(TzebNFe& nfe, int port, const std::string& para, const std::string& assunto) {
    TzebEmailSettings& e = nfe.EmailSettings();
    e.SetServidorSmtp("127.0.0.1");
    e.SetPorta(port);
    e.SetEmailRemetente("emissor@empresa.com.br");
    e.SetEmailDestinatario(para);
    e.SetUsuario("remetente");
    e.SetSenha("s3nha-secreta");
    e.SetAutenticacao(true);
    e.SetAssunto(assunto);
    e.SetMensagem("Segue a nota fiscal.");
    e.SetUseTLS(utUseRequireTLS);
    e.SetQtdeTentativas(1);
    e.SetTimeOut(10000);
}

// A recipient file of an authorised note as the recipient checks it: valid against the
// official schema and its note's signature verified by xmlsec1.
inline void ExpectSoundNFeProc(const TNFeHost& host, const std::string& texto) {
    EXPECT_EQ(SchemaCheck(texto, "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(sefaz::VerifySignatures(texto, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"),
                                      host.Dir.Path()),
              std::vector<bool>{true});
}

// Occurrences of a text.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace zeb::test
