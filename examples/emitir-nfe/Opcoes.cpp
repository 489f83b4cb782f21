/*
 * Reads the argument list in one pass into a TOpcoes, then checks the result as a whole. Options
 * with a value go through a table of member pointers, while flags are matched by hand. Because the
 * checks run after the loop, the order of the options does not matter, and a repeated option keeps
 * its last value. LerSenha is a separate step: it needs the variable name that LerOpcoes stored.
 */
#include "Opcoes.h"

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/zebStrUtils.h"

namespace emitir {

namespace {

struct TOpcaoTexto {
    const char* Nome;
    std::string TOpcoes::*Campo;
};

// A new option with a text value needs a row here and a std::string field in TOpcoes. The text of
// Uso is written by hand and does not follow this table.
const TOpcaoTexto kOpcoesTexto[] = {
    {"--uf", &TOpcoes::UF},
    {"--cnpj", &TOpcoes::CNPJ},
    {"--ie", &TOpcoes::IE},
    {"--nome", &TOpcoes::Nome},
    {"--cert", &TOpcoes::Certificado},
    {"--senha-env", &TOpcoes::VariavelSenha},
    {"--servidores", &TOpcoes::Servidores},
    {"--ca", &TOpcoes::CA},
    {"--saida", &TOpcoes::Saida},
    {"--templates", &TOpcoes::Templates},
    {"--esquemas", &TOpcoes::Esquemas},
    {"--dicionario", &TOpcoes::Dicionario},
    {"--numero", &TOpcoes::Numero},
    {"--serie", &TOpcoes::Serie},
};

bool SoDigitos(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Refuses an omitted option and one given as an empty string alike. Saida has a default, so it
// fails here only when given as "".
void Exigir(const std::string& valor, const char* opcao) {
    if (valor.empty()) throw EOpcaoInvalida(std::string("falta a opção ") + opcao);
}

// Paths of the command line are taken from the current directory.
void Absoluto(std::string& caminho) {
    if (!caminho.empty()) caminho = std::filesystem::absolute(caminho).lexically_normal().string();
}

void Conferir(TOpcoes& o) {
    Exigir(o.CNPJ, "--cnpj");
    Exigir(o.Certificado, "--cert");
    Exigir(o.VariavelSenha, "--senha-env");
    Exigir(o.Saida, "--saida");
    o.UF = zeb::UpperCase(o.UF);
    // Empty paths stay empty, because "" means the default for several of them. The ".." parts are
    // resolved as text: from /home/a, "../b/x.pfx" becomes "/home/b/x.pfx".
    for (std::string* caminho : {&o.Certificado, &o.Servidores, &o.CA, &o.Saida, &o.Templates, &o.Esquemas,
                                 &o.Dicionario})
        Absoluto(*caminho);
    if (!SoDigitos(o.CNPJ) || (o.CNPJ.size() != 14 && o.CNPJ.size() != 11))
        throw EOpcaoInvalida("--cnpj deve ter 14 dígitos (ou 11 de um CPF): " + o.CNPJ);
    // The order of the tests matters: stoul sees only one to nine digits, so it cannot throw.
    // "000" is refused as zero, while "0012" passes and keeps its leading zeros.
    if (!o.Numero.empty() && (!SoDigitos(o.Numero) || o.Numero.size() > 9 || std::stoul(o.Numero) == 0))
        throw EOpcaoInvalida("--numero deve ser um número de 1 a 999999999: " + o.Numero);
    // Unlike the number, the series may not be empty, and "0" is accepted.
    if (!SoDigitos(o.Serie) || o.Serie.size() > 3)
        throw EOpcaoInvalida("--serie deve ser um número de 0 a 999: " + o.Serie);
}

}  // namespace

TOpcoes LerOpcoes(const std::vector<std::string>& args) {
    TOpcoes o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sincrono") {
            o.Sincrono = true;
            continue;
        }
        if (a == "--eventos") {
            o.Eventos = true;
            continue;
        }
        // Returns before Conferir, so help works without the required options. An unknown option
        // placed before it still raises.
        if (a == "--ajuda" || a == "-h" || a == "--help") {
            o.Ajuda = true;
            return o;
        }
        // Tested ahead of the table to give this specific message, which leaves out the value
        // typed.
        if (a == "--senha")
            throw EOpcaoInvalida("a senha não é aceita na linha de comando: use --senha-env VARIAVEL");
        const TOpcaoTexto* opcao = nullptr;
        for (const TOpcaoTexto& t : kOpcoesTexto)
            if (a == t.Nome) opcao = &t;
        if (!opcao) throw EOpcaoInvalida("opção desconhecida: " + a);
        if (i + 1 >= args.size()) throw EOpcaoInvalida("a opção " + a + " pede um valor");
        o.*(opcao->Campo) = args[++i];
    }
    Conferir(o);
    return o;
}

std::string LerSenha(const TOpcoes& opcoes) {
    // Null means the variable is not defined. One defined as empty is accepted and gives an empty
    // password.
    const char* senha = std::getenv(opcoes.VariavelSenha.c_str());
    if (!senha) throw EOpcaoInvalida("a variável de ambiente " + opcoes.VariavelSenha + " não está definida");
    return senha;
}

std::string Uso() {
    return "uso: emitir-nfe --cnpj CNPJ --cert ARQUIVO.pfx --senha-env VARIAVEL\n"
           "                [--servidores ARQUIVO.ini] [--ca ARQUIVO.pem] [--saida PASTA]\n"
           "                [--uf UF] [--ie IE] [--nome RAZAO] [--numero N] [--serie S] [--sincrono]\n"
           "                [--eventos]\n"
           "                [--templates PASTA] [--esquemas PASTA] [--dicionario ARQUIVO]\n"
           "Emite uma NF-e de demonstração (layout 4.00) em homologação: monta, assina, consulta o\n"
           "status do serviço, envia o lote (--sincrono: envio síncrono), consulta o recibo e grava\n"
           "o nfeProc do destinatário em PASTA/XmlDestinatario. --eventos: depois, envia uma carta de\n"
           "correção e o cancelamento da nota, grava os arquivos do destinatário de cada evento e\n"
           "consulta a distribuição DF-e pela chave (o documento recebido vai para PASTA/Downloads).\n";
}

}  // namespace emitir
