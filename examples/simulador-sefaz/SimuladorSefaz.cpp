// simulador-sefaz: the tax-authority simulator of the tests as a program, on 127.0.0.1.
// Once listening it writes the server list of its endpoints (and the root of its server
// certificate) where the options say, and beside that list the ones of the contingency
// components under their default names ("nfeServidoresHomSCAN.ini", "nfeServidoresHomDPEC.ini"
// and their "Prod" pairs), then serves until SIGINT or SIGTERM.
//
//   simulador-sefaz --servidores FILE.ini [--servidores-cle FILE.ini] [--ca FILE.pem]
//                   [--rejeitar CSTAT[:MOTIVO]]...
//
// Each --rejeitar makes one more note (in order of arrival) refused with that status.
#include <signal.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/zebFileUtils.h"
#include "tests/support/zebSefazSimulator.h"

namespace {

struct TOpcoesSimulador {
    std::string Servidores, ServidoresCle, CA;
    std::vector<std::pair<std::string, std::string>> Rejeicoes;
};

const char* const kMotivoPadrao = "Rejeicao: nota recusada pelo simulador";

bool Ler(const std::vector<std::string>& args, TOpcoesSimulador& o, std::string& erro) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return erro = "a opção " + args[i] + " pede um valor", false;
        const std::string& valor = args[i + 1];
        if (args[i] == "--servidores") o.Servidores = valor;
        else if (args[i] == "--servidores-cle") o.ServidoresCle = valor;
        else if (args[i] == "--ca") o.CA = valor;
        else if (args[i] == "--rejeitar") {
            const size_t dois = valor.find(':');
            const std::string cStat = valor.substr(0, dois);
            if (cStat.size() != 3 || cStat.find_first_not_of("0123456789") != std::string::npos)
                return erro = "--rejeitar pede um código de 3 dígitos: " + valor, false;
            o.Rejeicoes.emplace_back(cStat, dois == std::string::npos ? kMotivoPadrao : valor.substr(dois + 1));
        } else return erro = "opção desconhecida: " + args[i], false;
        ++i;
    }
    if (o.Servidores.empty()) return erro = "falta a opção --servidores", false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TOpcoesSimulador opcoes;
    std::string erro;
    if (!Ler(std::vector<std::string>(argv + 1, argv + argc), opcoes, erro)) {
        std::cerr << "simulador-sefaz: " << erro << std::endl;
        return 2;
    }
    // The signals are taken from every thread before the server starts its own.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    try {
        // Connections stay open between requests, as a real authority's do.
        zeb::test::THttpServerOptions servidor;
        servidor.KeepAlive = true;
        zeb::test::TSefazSimulator simulador(servidor);
        for (const auto& [cStat, motivo] : opcoes.Rejeicoes) simulador.RejectNextNote(cStat, motivo);
        if (!opcoes.CA.empty()) zeb::SaveStringToFile(opcoes.CA, zeb::LoadFileToString(simulador.CAFile()));
        const std::string pasta = zeb::ExtractFilePath(opcoes.Servidores);
        for (zeb::test::TSefazList tipo : {zeb::test::TSefazList::Scan, zeb::test::TSefazList::Dpec})
            for (bool producao : {false, true}) {
                const std::string lista = simulador.ServersFile(tipo, producao);
                zeb::SaveStringToFile(pasta + zeb::ExtractFileName(lista), zeb::LoadFileToString(lista));
            }
        // Written last and whole: its presence tells that the simulator is listening.
        zeb::SaveStringToFile(opcoes.Servidores, zeb::LoadFileToString(simulador.ServersFile()));
        if (!opcoes.ServidoresCle.empty())
            zeb::SaveStringToFile(opcoes.ServidoresCle, zeb::LoadFileToString(simulador.CleServersFile()));
        std::cout << "simulador-sefaz: atendendo em " << simulador.Server().Url("/") << " (servidores em "
                  << opcoes.Servidores << ")" << std::endl;
        int sinal = 0;
        sigwait(&sinais, &sinal);
        std::cout << "simulador-sefaz: " << simulador.Requests().size() << " requisições atendidas; encerrado"
                  << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "simulador-sefaz: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
