#pragma once
// Command line of emitir-nfe. The certificate's password never travels on the command
// line: the options name the environment variable that holds it.
#include <stdexcept>
#include <string>
#include <vector>

namespace emitir {

struct TOpcoes {
    std::string UF = "SP";
    std::string CNPJ;
    std::string IE = "ISENTO";
    std::string Nome = "EMPRESA DE DEMONSTRACAO LTDA";
    std::string Certificado;    // .pfx / .p12 file
    std::string VariavelSenha;  // environment variable holding its password
    std::string Servidores;     // server-list INI of homologation; "" = the shipped one
    std::string CA;             // extra trusted root of the servers (PEM), optional
    std::string Saida = "emitir-nfe-saida";
    std::string Templates;      // template directory; "" = the repository's
    std::string Esquemas;       // schema directory; "" = the repository's
    std::string Dicionario;     // dataset dictionary; "" = the repository's
    std::string Numero;         // nNF; "" = from the clock
    std::string Serie = "1";
    bool Sincrono = false;
    bool Eventos = false;       // after the authorisation: a correction letter, then the cancellation
    bool Ajuda = false;
};

// A command line that cannot be used: the message says why, in one line.
class EOpcaoInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the options (argv without the program name). Raises EOpcaoInvalida.
TOpcoes LerOpcoes(const std::vector<std::string>& args);
// The password from the variable named by the options. Raises EOpcaoInvalida when unset.
std::string LerSenha(const TOpcoes& opcoes);
std::string Uso();

}  // namespace emitir
