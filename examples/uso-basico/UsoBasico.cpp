// How a host issues a note: configure the component, fill the note into the datasets,
// sign, send, follow the receipt, export the DANFE. (examples/emitir-nfe is the complete
// program.)
#include <cstdlib>
#include <iostream>

#include "core/zebNFe.h"
#include "datasets/zebNFeDataSets.h"

int main() {
    zeb::TzebNFe nfe;
    nfe.SetAmbiente(zeb::akHomologacao);
    nfe.SetUF("SP");
    nfe.SetCNPJ("12345678000195");
    nfe.SetTipoCertificado(zeb::ckFile);
    nfe.SetCaminhoCertificado("empresa.pfx");
    nfe.SetSenhaCertificado(std::getenv("SENHA_CERTIFICADO") ? std::getenv("SENHA_CERTIFICADO") : "");
    nfe.SetArquivoServidoresHom("servers/nfeServidoresHom.ini");
    nfe.SetDiretorioEsquemas("schemas/");
    nfe.SetDiretorioTemplates("templates/");  // the DANFE models among them
    nfe.SetDiretorioLog("saida/Log/");
    nfe.SetDiretorioXmlDestinatario("saida/XmlDestinatario/");

    zeb::TzebNFeDataSets ds;  // layout 4.00 (pl_009k) by default
    ds.SetXMLDicionario("templates/Conversor/NFeDataSets.xml");
    ds.Incluir();
    ds.Campo("natOp_B04").SetAsString("VENDA DE MERCADORIA");
    // ... every other field of the note: "<tag>_<layout id>", as in emitir-nfe
    ds.IncluirItem();
    ds.Campo("xProd_I04").SetAsString("PRODUTO");
    ds.Salvar();  // the note's infNFe is now the last entry of ds.LoteNFe()

    try {
        const std::string assinada = nfe.AssinarNota(ds.LoteNFe()[0]);
        std::cout << nfe.StatusDoServico() << "\n";
        const std::string retorno = nfe.EnviarNF("1", assinada, false);
        // The answer carries the receipt; its query writes the authorised note's nfeProc.
        const std::string resposta = nfe.ConsultarRecibo(zeb::ObterNumRecibo(retorno));
        std::cout << resposta << "\n";
        // The authorised note's DANFE as a PDF, from its recipient file.
        const std::string chave = zeb::ObterChaveNota(resposta);
        nfe.ExportarDanfe("1", nfe.DiretorioXmlDestinatario() + chave + "-nfe.xml", "", 1,
                          "saida/" + chave + "-danfe.pdf", false);
    } catch (const zeb::Exception& e) {
        std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    }
}
