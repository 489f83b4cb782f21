// The input rules of the event builders: offsets, dates, the tpEmis rule, organ codes and
// the check lists.
#include <functional>

#include "core/zebNFeException.h"
#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Decides whether the input of an event may be used, and throws on the first rule it breaks.
// Checar takes a list of rule ids from a builder, joins the builder's values with the component's
// CNPJ and items, and runs the matching entries of one table through ValidarParams.
// CheckParamsEventos is a separate, fixed sequence that throws a specific exception type for each
// kind of fault. Both rest on the same date and offset tests, and FormataDataHoraEvento turns an
// accepted date into the form the events carry.
const char* const kCauda = "favor adicione utilizando o método: AdicionarItens.";

bool OrgaoAceito(const std::string& aOrgao) {
    if (aOrgao.empty() || !IsDigits(aOrgao)) return false;
    // std::stoi throws on a number too large for int, so O2 should stand before O3 in a check
    // list: only two characters then get this far. The ranges have gaps, so 33 and 35 pass while
    // 34 fails.
    const int n = std::stoi(aOrgao);
    return (n >= 11 && n <= 17) || (n >= 21 && n <= 29) || (n >= 31 && n <= 33) || n == 35 ||
           (n >= 41 && n <= 43) || (n >= 50 && n <= 53) || n == 90 || n == 91;
}

// What a check list looks at: the builder's values and the component's.
struct TEntrada : TEntradaEvento {
    // These two members are references, unlike the copied base, so a TEntrada is meant to live
    // only for the Checar call that makes it.
    const std::string& CNPJ;
    const TzebAdicionaPedidoProrrogacao& Itens;
};

// False for an empty list, which is why I1 and Q1 test the count separately. An entry made of
// blanks does not count as empty.
bool AlgumVazio(const TStringList& l) {
    for (int i = 0; i < l.Count(); ++i)
        if (l[i].empty()) return true;
    return false;
}

struct TRegra {
    const char* Id;
    // True means the rule is broken, the same sense ValidarParams gives its condition.
    std::function<bool(const TEntrada&)> Falha;
    std::string Mensagem;
};

// One table for all builders, made on the first call and then shared. A rule tests one thing and
// leaves the rest to its neighbours: H1 accepts an empty delivery date because the date test does,
// so H2 is needed to refuse it. The order of the entries does not decide which message appears
// first; the caller's list does.
const std::vector<TRegra>& Regras() {
    using E = const TEntrada&;
    static const std::vector<TRegra> regras = {
        {"K1", [](E e) { return Trim(e.Chave).empty(); }, "Chave da NF-e está vazia."},
        {"K2", [](E e) { return !IsDigits(e.Chave); }, "Chave da NF-e deve conter apenas números."},
        {"K3", [](E e) { return Length(e.Chave) != 44; }, "Chave da NF-e deve conter exatamente 44 dígitos."},
        {"O1", [](E e) { return e.Orgao.empty(); }, "Favor Preencher Órgão."},
        {"O2", [](E e) { return Length(e.Orgao) != 2; }, "Código do Órgão deve conter exatamente 2 dígitos"},
        {"O3", [](E e) { return !OrgaoAceito(e.Orgao); }, "Código do Órgão incorreto."},
        {"C1", [](E e) { return Trim(e.CNPJ).empty(); }, "Favor preencher CNPJ."},
        {"C2", [](E e) { return !IsDigits(e.CNPJ); }, "CNPJ deve conter apenas números."},
        {"C3", [](E e) { return Length(e.CNPJ) != 11 && Length(e.CNPJ) != 14; },
         "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF."},
        {"T1", [](E e) { return e.Texto.empty(); }, "Favor preencher o Texto de Correção"},
        {"T2", [](E e) { return Length(e.Texto) < 15; }, "O Texto de Correção deve ter no mínimo 15 Caracteres"},
        {"I1", [](E e) { return e.Itens.itens().Count() == 0; }, std::string("Nenhum item encontrado,") + kCauda},
        {"I2", [](E e) { return AlgumVazio(e.Itens.itens()); }, std::string("Item não pode ser vazio, ") + kCauda},
        {"Q1", [](E e) { return e.Itens.quantidade().Count() == 0; },
         std::string("Não foi preenchido a quantidade, ") + kCauda},
        {"Q2", [](E e) { return AlgumVazio(e.Itens.quantidade()); },
         std::string("quantidade não pode ser vazio, ") + kCauda},
        {"S", [](E e) { return e.Sequencia < 1 || e.Sequencia > 20; }, "Sequência mínima de 1 e máxima de 20."},
        {"D", [](E e) { return !TzebNFeEventos::ValidaDataHoraEvento(e.DataHora); }, "Data/Hora do evento inválida"},
        {"F", [](E e) { return !TzebNFeEventos::ValidaFusoHorario(e.Fuso); },
         "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
        {"E1", [](E e) { return Trim(e.TpEvento).empty(); }, "Favor preencher tpEvento."},
        {"E2", [](E e) { return !IsDigits(e.TpEvento); }, "tpEvento deve conter apenas números."},
        {"L", [](E e) { return !TzebNFeEventos::SomenteNumero(e.IdLote); }, "idLote deve conter apenas números."},
        {"M", [](E e) { return Trim(e.XmlEnvio).empty(); }, "Favor preencher XmlEnvio."},
        {"A1", [](E e) { return e.OrgaoAutor.empty(); }, "Favor Preencher Órgão Autor."},
        {"A2", [](E e) { return Length(e.OrgaoAutor) != 2; }, "Código do Órgão Autor deve conter exatamente 2 dígitos"},
        {"A3", [](E e) { return !OrgaoAceito(e.OrgaoAutor); }, "Código do Órgão Autor incorreto."},
        {"V", [](E e) { return Length(e.VersaoAplicativo) < 1 || Length(e.VersaoAplicativo) > 20; },
         "O Tamanho do campo Versão Aplicativo deve ser de 1 a 20."},
        {"P", [](E e) { return Length(e.Protocolo) != 15; },
         "O Tamanho do campo Protocolo de autorização do evento de entrega deve conter exatamente 15 dígitos."},
        {"Z1", [](E e) { return Trim(e.Autorizado).empty(); }, "Favor preencher CNPJ/CPF do Autorizado."},
        {"Z2", [](E e) { return !IsDigits(e.Autorizado); }, "CNPJ/CPF do Autorizado deve conter apenas números."},
        {"Z3", [](E e) { return Length(e.Autorizado) != 11 && Length(e.Autorizado) != 14; },
         "CNPJ do Autorizado deve conter 14 dígitos ou 11 dígitos quando for CPF."},
        {"H1", [](E e) { return !TzebNFeEventos::ValidaDataHoraEvento(e.DataEntrega); }, "Data/Hora da entrega inválida"},
        {"H2", [](E e) { return Trim(e.DataEntrega).empty(); }, "Favor preencher a Data da Entrega do Comprovante."},
        {"N1", [](E e) { return Trim(e.NumDoc).empty(); },
         "Favor preencher o Documento de Identificação do assinante do comprovante de entrega."},
        {"N2", [](E e) { return Length(e.NumDoc) < 2 || Length(e.NumDoc) > 20; },
         "O Tamanho do campo Documento de Identificação do assinante deve ser de 2 a 20."},
        {"X1", [](E e) { return Trim(e.Nome).empty(); }, "Favor preencher o nome do assinante do comprovante de entrega."},
        {"X2", [](E e) { return Length(e.Nome) < 2 || Length(e.Nome) > 60; },
         "O Tamanho do campo Nome do assinante deve ser de 2 a 60."},
        {"G", [](E e) { return Trim(e.Imagem).empty(); },
         "Favor preencher o caminho da imagem capturada do comprovante de entrega."},
    };
    return regras;
}

// The event date: an XSD date-time by its fields, else the Brazilian form.
bool LerData(const std::string& s, TDateTime& data) {
    // Both parsers get the trimmed text, so blanks around a date do not matter here.
    const std::string t = Trim(s);
    if (TzebNFeEventos::IsXsdDateTime(t)) return TryISO8601ToDateTime(t, data);
    return TryStrToDateTime(t, data);
}

}  // namespace

// Throws when the condition is true, so callers pass the failure and not the requirement.
void TzebNFeEventos::ValidarParams(bool aCondicao, const std::string& aMensagem) {
    if (aCondicao) throw EzebEventoCheckParams(aMensagem, DiretorioLogErro());
}

// Empty passes, which makes the number optional for rule L.
bool TzebNFeEventos::SomenteNumero(const std::string& s) { return s.empty() || IsDigits(s); }

bool TzebNFeEventos::ValidaFusoHorario(const std::string& s) {
    // For "-03:00" the sign is taken off and "03:00" is matched against the pattern. Both signs
    // are accepted, although the error messages show only the minus; an empty offset fails on its
    // size.
    return s.size() == 6 && (s[0] == '+' || s[0] == '-') && TzebEventosXMLUtils::SeguePadrao(s.substr(1), "##:##");
}

bool TzebNFeEventos::IsXsdDateTime(const std::string& s) {
    // The pattern has no place for an offset; DhEvento appends that afterwards.
    return TzebEventosXMLUtils::SeguePadrao(s, "####-##-##T##:##:##");
}

bool TzebNFeEventos::ValidaDataHoraEvento(const std::string& s) {
    TDateTime data;
    // Empty is valid because FormataDataHoraEvento puts the current time in its place.
    return Trim(s).empty() || IsXsdDateTime(s) || TryStrToDateTime(Trim(s), data);
}

std::string TzebNFeEventos::FormataDataHoraEvento(const std::string& s) {
    const std::string t = Trim(s);
    if (IsXsdDateTime(t)) return t;
    // StrToDateTime throws on text it cannot read, so a caller that has not validated the date
    // must expect an exception.
    const TDateTime data = t.empty() ? Now() : StrToDateTime(t);
    // Minutes are "nn" because "mm" is already the month.
    return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", data);
}

bool TzebNFeEventos::ValidaTpEmisEvento(const std::string& aChave, const std::string& aDataHora) {
    TDateTime data;
    // An empty or unreadable date passes without a look at the key; judging the date is the work
    // of ValidaDataHoraEvento.
    if (Trim(aDataHora).empty() || !LerData(aDataHora, data)) return true;
    // DateOf drops the time, so the rule holds from the first moment of 2 May 2022, while an event
    // dated the day before passes with any key.
    if (DateOf(data) < EncodeDate(2022, 5, 2)) return true;
    // Index 34 is the 35th digit of the key, its tpEmis. A 1 there passes and a 3 fails; the size
    // test keeps a short key from being read past its end.
    return aChave.size() >= 35 && std::string("124567").find(aChave[34]) != std::string::npos;
}

// The first parameter is ignored. The first failure ends the sequence, and the tpEmis test comes
// last because it reads a position inside a key already known to have 44 digits.
void TzebNFeEventos::CheckParamsEventos(const std::string&, const std::string& aDataHoraEvento,
                                        const std::string& aFusoHorario, const std::string& aChaveNFe) {
    const std::string& dir = DiretorioLogErro();
    if (!ValidaFusoHorario(aFusoHorario))
        throw EzebNFeEventosFusoHorarioInvalidException(
            "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM", dir);
    if (!ValidaDataHoraEvento(aDataHoraEvento))
        throw EzebNFeEventosDataHoraInvalidException("Data/Hora do evento inválida", dir);
    if (Trim(aChaveNFe).empty()) throw EzebNFeEventosChaveInvalidException("Chave da NF-e está vazia", dir);
    if (Length(aChaveNFe) != 44)
        throw EzebNFeEventosChaveInvalidException("Chave da NF-e deve conter exatamente 44 dígitos", dir);
    if (!IsDigits(aChaveNFe)) throw EzebNFeEventosChaveInvalidException("Chave da NF-e deve conter apenas números", dir);
    if (!ValidaTpEmisEvento(aChaveNFe, aDataHoraEvento))
        throw EzebNFeEventosTpEmisInvalidException(
            "A chave de acesso da NF-e informada no evento está com código de tpEmis inválido", dir);
}

void TzebNFeEventos::Checar(std::initializer_list<const char*> aIds, const TEntradaEvento& aEntrada) {
    const TEntrada entrada{aEntrada, CNPJ(), ItensQuantidade()};
    // The ids form the outer loop, so the caller's order decides which message is raised: with
    // {"K1", "K2", "K3"} a blank key is reported as empty and not as having the wrong length.
    // Later rules run only if the earlier ones passed and may rely on them. An id that is not in
    // the table matches nothing and checks nothing.
    for (const char* id : aIds)
        for (const TRegra& r : Regras())
            if (std::string(r.Id) == id) ValidarParams(r.Falha(entrada), r.Mensagem);
}

}  // namespace zeb
