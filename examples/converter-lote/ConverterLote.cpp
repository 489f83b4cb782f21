// A host program that converts a text batch into NF-e XML with the main component and signs
// each of its notes, one file per note:
//
//   converter-lote LAYOUT BATCH CERTIFICATE.p12 PASSWORD_VARIABLE OUT_DIR [TEMPLATES_DIR]
//
// LAYOUT is "blocos" (header/detail/footer blocks, lkTXTDic: its dictionaries come from the
// program's own folder's Templates/Conversor/), "campos" (field=value lines, lkTXTDataSet) or
// "tx2" (TX2 records, lkTXTRec). The certificate's password is read from the environment
// variable named, never from the command line. Each signed note is written as
// OUT_DIR/<access key>-assinada.xml.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "core/zebNFe.h"
#include "core/zebNFeException.h"

int main(int argc, char** argv) {
    const std::map<std::string, zeb::TLayoutConvKind> layouts = {
        {"blocos", zeb::lkTXTDic}, {"campos", zeb::lkTXTDataSet}, {"tx2", zeb::lkTXTRec}};
    if (argc < 6 || layouts.count(argv[1]) == 0) {
        std::cerr << "uso: converter-lote blocos|campos|tx2 LOTE CERTIFICADO.p12 VARIAVEL_SENHA SAIDA [TEMPLATES]\n";
        return 2;
    }
    const std::string saida = std::string(argv[5]) + "/";
    const char* senha = std::getenv(argv[4]);
    zeb::TzebNFe nfe;
    nfe.SetTipoCertificado(zeb::ckFile);
    nfe.SetCaminhoCertificado(argv[3]);
    nfe.SetSenhaCertificado(senha ? senha : "");
    nfe.SetDiretorioTemplates(argc > 6 ? argv[6] : "templates/");
    nfe.SetDiretorioLogErro(saida + "LogErro/");
    try {
        std::filesystem::create_directories(saida);
        const std::string lote = nfe.ConverterLoteParaXml(argv[2], layouts.at(argv[1]), zeb::pl_009k, false);
        const int notas = nfe.GetNumNotas(lote);
        for (int i = 0; i < notas; ++i) {
            const std::string assinada = nfe.AssinarNota(nfe.GetNota(i, lote));
            const std::string arquivo = saida + zeb::ObterNotaID(assinada) + "-assinada.xml";
            std::ofstream escrita(arquivo, std::ios::binary);
            escrita << assinada;
            if (!escrita.flush()) {
                std::cerr << "não foi possível gravar " << arquivo << "\n";
                return 1;
            }
            std::cout << arquivo << "\n";
        }
    } catch (const zeb::Exception& e) {
        std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
