// emitir-nfe: issues one NF-e in the homologation environment and tells, step by step,
// what it did and where the files and logs are. A failure ends the program with one line
// on the error output and the exit status of its kind (see TStatusSaida).
#include <iostream>
#include <string>
#include <vector>

#include "Emissao.h"
#include "Opcoes.h"

int main(int argc, char** argv) {
    using namespace emitir;
    try {
        const TOpcoes opcoes = LerOpcoes(std::vector<std::string>(argv + 1, argv + argc));
        if (opcoes.Ajuda) {
            std::cout << Uso();
            return ssAutorizada;
        }
        TEmissao emissao(opcoes, std::cout);
        const TResultado r = emissao.Executar();
        std::cout << "NF-e " << r.Chave << " autorizada, protocolo " << r.Protocolo << "\n"
                  << "  nota assinada:            " << r.NotaAssinada << "\n"
                  << "  nfeProc do destinatário:  " << r.NFeProc << "\n"
                  << "  DANFE (PDF):              " << r.Danfe << "\n";
        if (!r.CCe.empty())
            std::cout << "  carta de correção:        " << r.CCe << "\n"
                      << "  carta de correção (PDF):  " << r.CCePdf << "\n"
                      << "  cancelamento:             " << r.Cancelamento << "\n";
        if (!r.Distribuido.empty()) std::cout << "  distribuição DF-e:        " << r.Distribuido << "\n";
        std::cout
                  << "  logs das requisições:     " << r.DiretorioLog << "\n"
                  << "  log de exceções:          " << r.DiretorioLogErro << std::endl;
        return ssAutorizada;
    } catch (const EOpcaoInvalida& e) {
        std::cerr << "emitir-nfe: " << e.what() << " (--ajuda mostra as opções)" << std::endl;
        return ssUso;
    } catch (const EFalhaEmissao& e) {
        std::cerr << "emitir-nfe: " << e.what() << std::endl;
        return e.Status();
    } catch (const std::exception& e) {
        std::cerr << "emitir-nfe: falha inesperada: " << e.what() << std::endl;
        return ssFalha;
    }
}
