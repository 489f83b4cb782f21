// How a host sends a CL-e: the transporter, the transport mode, the states and the access
// keys of the notes carried; the component checks them, builds the enviCLe, validates it,
// sends it with the certificate chosen by name and returns the tax authority's answer. The
// sent CL-e and its answer then print to a PDF.
#include <iostream>

#include "cle/zebCLe.h"
#include "cle/zebCLeException.h"

int main() {
    zeb::TzebCle cle;
    cle.SetAmbiente(zeb::akHomologacao);
    cle.SetArquivoServidoresHom("servers/cleServidoresHom.ini");  // the endpoint comes from the host
    cle.SetDiretorioTemplates("templates/Cle/");
    cle.SetDiretorioEsquemas("schemas/Cle/");
    cle.SetValidarEsquemaAntesEnvio(true);
    cle.NomeCertificado().SetText("EMPRESA TESTE:12345678000195");  // of the user's certificate store

    cle.Transportador().SetCNPJ("12345678000195");
    cle.Transportador().SetNome("TRANSPORTADORA EXEMPLO LTDA");
    cle.Modalidade().Rodoviario().SetPlacaVeiculo("ABC1D23");
    cle.Modalidade().Rodoviario().SetUFVeiculo("SP");
    cle.SetUFOrigem("SP");
    cle.SetUFDestino("RJ");

    try {
        const std::string xml = cle.MontarXmlCLe(
            "35240112345678000195550010000000011000000010,35240112345678000195550010000000021000000025");
        const std::string resposta = cle.EnviarCLe(xml);
        std::cout << resposta << "\n";  // retCadCLe: cStat 129 and chvCLe when accepted
        // The default model is templates/Cle/Impressao/ModeloCLe.rtm.
        cle.ExportarCLe(xml, resposta, "cle.pdf");
    } catch (const zeb::Exception& e) {
        std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    }
}
