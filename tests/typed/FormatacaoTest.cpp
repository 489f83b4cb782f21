// The text forms of the typed model's value kinds: decimals by class, code tables, the
// time zone of date-times, dates, CNPJ or CPF; and the property machinery that writes them.
#include <clocale>
#include <locale>

#include "TipadoTestSupport.h"
#include "core/zebNFeException.h"

namespace zeb::test {
namespace {

// Min and Max bound the decimals written: the text has as many as the value needs, held within
// those bounds. So 2.5 in 0..4 gives "2.5", but 1.123456789012 in 0..10 needs more than ten and
// gets all ten, trailing zero included: "1.1234567890".
struct TCasoDecimal {
    int Min, Max;
    double Valor;
    const char* Texto;
};

const TCasoDecimal kDecimais[] = {
    {2, 2, 5, "5.00"},       {2, 2, 10, "10.00"},     {2, 2, 100, "100.00"},
    {2, 2, 1.5, "1.50"},     {2, 2, 1.236, "1.24"},   {2, 2, -1.5, "-1.50"},
    {2, 2, 0, "0.00"},       {2, 4, 18, "18.00"},     {2, 4, 7.125, "7.125"},
    {2, 4, 1.2345, "1.2345"}, {0, 4, 3, "3"},         {0, 4, 2.5, "2.5"},
    {0, 4, 10000, "10000"},  {0, 4, 0, "0"},          {0, 10, 1.123456789012, "1.1234567890"},
    {10, 10, 2, "2.0000000000"}, {3, 3, 1.5, "1.500"},
    // ties away from zero on the 15-digit text; never an exponent; no "-0"
    {2, 2, 1.005, "1.01"},   {2, 2, -1.005, "-1.01"}, {0, 4, 0.000001, "0.0000"},
    {2, 2, -0.001, "0.00"},  {2, 2, 9.995, "10.00"},  {0, 4, 1e16, "10000000000000000"},
    {2, 2, 0.1 + 0.2, "0.30"}, {0, 10, 1.0 / 3, "0.3333333333"},
};

// Kept outside the tests so that the same rows run twice, once in the default locale and once
// under pt_BR. It uses EXPECT, so a failed row still returns to the caller, which has a locale to
// restore.
void ConfereDecimais() {
    for (const auto& c : kDecimais)
        EXPECT_EQ(FormataDecimal(c.Min, c.Max, c.Valor), c.Texto) << c.Valor << " " << c.Min << ".." << c.Max;
    // Currency (exact, four decimals)
    EXPECT_EQ(FormataDecimal(2, 4, TDecimal::Parse("12.3456")), "12.3456");
    EXPECT_EQ(FormataDecimal(2, 2, TDecimal::Parse("100.1234")), "100.12");
    EXPECT_EQ(FormataDecimal(2, 2, TDecimal::Parse("-1.005")), "-1.01");
    EXPECT_EQ(FormataDecimal(0, 4, TDecimal::Parse("1.5000")), "1.5");
    EXPECT_EQ(FormataDecimal(10, 10, TDecimal::Parse("1.5")), "1.5000000000");
    EXPECT_EQ(FormataDecimal(3, 3, TDecimal::Parse("999.9996")), "1000.000");
}

TEST(TipadoFormatacao, DecimalByClass) { ConfereDecimais(); }

TEST(TipadoFormatacao, DecimalIgnoresTheProcessLocale) {
    // Copied into a string because the text setlocale points to may be overwritten by the next
    // call.
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    // ASSERT stops here when the locale is not installed, since the std::locale constructor below
    // would throw.
    ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr) << "scripts/install-deps installs pt_BR.UTF-8";
    const std::locale global = std::locale::global(std::locale("pt_BR.UTF-8"));
    ConfereDecimais();
    std::locale::global(global);
    // The C locale is restored last: std::locale::global also sets it when given a named locale,
    // which could undo an earlier restore.
    std::setlocale(LC_ALL, anterior.c_str());
}

TEST(TipadoFormatacao, DecimalOfNoNumberIsAConversionError) {
    EXPECT_THROW(FormataDecimal(2, 2, std::numeric_limits<double>::quiet_NaN()), EConversionError);
    EXPECT_THROW(FormataDecimal(2, 2, std::numeric_limits<double>::infinity()), EConversionError);
}

TEST(TipadoFormatacao, ContaDecimais) {
    EXPECT_EQ(ContaDecimais("1.500"), 3);
    EXPECT_EQ(ContaDecimais("10"), 0);
    EXPECT_EQ(ContaDecimais(""), 0);
}

enum TTeste { teA, teB, teC, teD };
// teB is listed twice, with another code between, so a lookup that stopped at the first match
// would return "1" instead of "3"; teD has no entry at all.
const TCodigo kTabela[] = {{teA, "X"}, {teB, "1"}, {teC, "2"}, {teB, "3"}};

TEST(TipadoFormatacao, DecodificaValorLastMatchWinsAndNoEntryIsEmpty) {
    EXPECT_EQ(DecodificaValor(teA, kTabela), "X");
    EXPECT_EQ(DecodificaValor(teB, kTabela), "3");
    EXPECT_EQ(DecodificaValor(teD, kTabela), "");
    EXPECT_EQ(DecodificaValor(99, kTabela), "");
}

// A group written through the machinery exactly as the model's classes are.
#define ZEB_TESTE_TABELA(P)                                                                 \
    P(TDateTime, dhEmi, DataHora, "dhEmi_B09", SetFdhEmi)                                   \
    P(TDateTime, dEmi, Data, "dEmi_D09", SetFdEmi)                                          \
    P(std::string, CNPJCPF, CnpjCpf<"CPF_E03">, "CNPJ_E02", SetFCNPJCPF)                    \
    P(TTeste, codigo, Codigo<kTabela>, "tpNF_B11", SetFcodigo)                              \
    P(TDecimal, vDAR, Decimal2_2, "vDAR_D10", SetFvDAR)                                     \
    P(int, cUF, Inteiro, "cMunFG_B12", SetFcUF)                                                \
    P(int, CEP, InteiroDigitos<8>, "CEP_E13", SetFCEP)

// A table row supplies the type, property, kind, field and setter, and the macro turns it into a
// getter, that setter and a share in CopiaValores and Campos. The seven rows give eight fields,
// because the CnpjCpf kind brings a second one, CPF_E03, in its template argument.
class TGrupoTeste {
    ZEB_TIPADO_PROPRIEDADES(TGrupoTeste, ZEB_TESTE_TABELA)
};

class TipadoMaquina : public ::testing::Test {
protected:
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    // It is not attached to nota, yet its setters write into that note: the target is the current
    // note, not an owner handed to the group.
    TGrupoTeste grupo;
};

const TDateTime kMomento = EncodeDateTime(2024, 1, 2, 3, 4, 5, 0);

TEST_F(TipadoMaquina, TimeZonesAcceptedAndRejectedAtTheFirstDateTimeWrite) {
    for (const char* fuso : {"-03:00", "+05:30", "+99:99"}) {
        comp.SetFFusoHorario(fuso);
        grupo.SetFdhEmi(kMomento);
        EXPECT_EQ(Valor(nota, "dhEmi_B09"), std::string("2024-01-02T03:04:05") + fuso);
    }
    for (const char* fuso : {"-0300", "03:00", "-03:000", "-03-00", "", "0300"}) {
        comp.SetFFusoHorario(fuso);
        // A day later than the value already written, so an unwanted write would change the text.
        // Setting the zone does not throw; the date setter does, after it has stored the property.
        const TDateTime outro = kMomento + 1;
        try {
            grupo.SetFdhEmi(outro);
            ADD_FAILURE() << "accepted " << fuso;
        } catch (const EzebNFeEventosFusoHorarioInvalidException& e) {
            EXPECT_EQ(e.Message(),
                      "Fuso Horário inválido. Configure o fuso na propriedade FusoHorario com o formato -HH:MM");
        }
        EXPECT_EQ(grupo.dhEmi(), outro) << "the property keeps the new value";
        EXPECT_EQ(Valor(nota, "dhEmi_B09"), "2024-01-02T03:04:05+99:99") << "the field keeps its text";
    }
}

TEST_F(TipadoMaquina, DatesAndTheZeroDate) {
    grupo.SetFdEmi(kMomento);
    EXPECT_EQ(Valor(nota, "dEmi_D09"), "2024-01-02");
    grupo.SetFdEmi(TDateTime());
    EXPECT_EQ(Valor(nota, "dEmi_D09"), "1899-12-30");
    grupo.SetFdhEmi(kMomento);
    EXPECT_EQ(Valor(nota, "dhEmi_B09"), "2024-01-02T03:04:05-03:00");
}

TEST_F(TipadoMaquina, CnpjOrCpfByLength) {
    grupo.SetFCNPJCPF("12345678901");
    EXPECT_EQ(Valor(nota, "CPF_E03"), "12345678901");
    EXPECT_EQ(Valor(nota, "CNPJ_E02"), "");
    grupo.SetFCNPJCPF("12345678000195");
    EXPECT_EQ(Valor(nota, "CNPJ_E02"), "12345678000195");
    EXPECT_EQ(Valor(nota, "CPF_E03"), "12345678901") << "the other field keeps its value";
    grupo.SetFCNPJCPF("");
    EXPECT_EQ(Valor(nota, "CNPJ_E02"), "");
    EXPECT_EQ(Valor(nota, "CPF_E03"), "12345678901");
}

TEST_F(TipadoMaquina, KindsRenderAndTheLastWriteWins) {
    grupo.SetFcodigo(teB);
    EXPECT_EQ(Valor(nota, "tpNF_B11"), "3");
    grupo.SetFcodigo(teD);
    EXPECT_EQ(Valor(nota, "tpNF_B11"), "");
    grupo.SetFvDAR(TDecimal(150));
    EXPECT_EQ(Valor(nota, "vDAR_D10"), "150.00");
    grupo.SetFvDAR(TDecimal::Parse("1.23456"));
    EXPECT_EQ(grupo.vDAR(), TDecimal::Parse("1.2346")) << "a Currency holds four decimals";
    grupo.SetFcUF(-35);
    EXPECT_EQ(Valor(nota, "cMunFG_B12"), "-35");
    // An int cannot hold the leading zero, so the kind pads to eight digits.
    grupo.SetFCEP(1001000);
    EXPECT_EQ(Valor(nota, "CEP_E13"), "01001000");
}

TEST_F(TipadoMaquina, CopiaValoresWritesEveryFieldAgain) {
    TGrupoTeste fonte;
    fonte.SetFcUF(35);
    fonte.SetFCNPJCPF("12345678901");
    fonte.SetFdhEmi(kMomento);
    // The zone changes after fonte was filled, so +01:00 in the field proves that CopiaValores
    // formats the value again instead of copying text already written.
    comp.SetFFusoHorario("+01:00");
    grupo.CopiaValores(fonte);
    EXPECT_EQ(grupo.cUF(), 35);
    EXPECT_EQ(Valor(nota, "dhEmi_B09"), "2024-01-02T03:04:05+01:00");
    EXPECT_EQ(Valor(nota, "vDAR_D10"), "0.00") << "values the source never set are written too";
    EXPECT_EQ(Valor(nota, "CEP_E13"), "00000000");
    std::vector<std::string> campos;
    // Names are appended in table order, the CNPJ before the CPF of the same row.
    TGrupoTeste::Campos(campos);
    EXPECT_EQ(campos, (std::vector<std::string>{"dhEmi_B09", "dEmi_D09", "CNPJ_E02", "CPF_E03", "tpNF_B11",
                                                "vDAR_D10", "cMunFG_B12", "CEP_E13"}));
}

}  // namespace
}  // namespace zeb::test
