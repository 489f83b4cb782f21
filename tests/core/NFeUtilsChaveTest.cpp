/*
 * Checks the access key routines of the NF-e library, along with the check digits, state codes,
 * tolerance and digest comparisons that sit beside them. Keys are built from their fields,
 * compared with a check digit computed here independently, then verified and decoded again.
 * Failures are captured by RaisedBy as a class name and message, and both are mostly compared
 * literally, so a reworded text breaks a test. One test replaces the registered COM factory for
 * the whole process and must put it back.
 */
#include <cmath>
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeUtils.h"
#include "platform/objects/zebComServ.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb {
namespace {

using test::LogDir;
using test::RaisedBy;

// Modulus 11 written apart from the library: weights 2..9 repeating from the right,
// remainders below 2 give 0.
std::string ExpectedDV(const std::string& body) {
    int sum = 0;
    // The index runs from the rightmost digit, and i % 8 restarts the weights after 9. For "4567"
    // the sum is 7*2 + 6*3 + 5*4 + 4*5 = 72, the remainder is 6 and the digit is 5.
    for (size_t i = 0; i < body.size(); ++i) sum += (body[body.size() - 1 - i] - '0') * (2 + i % 8);
    const int r = sum % 11;
    // Without the special case, remainders 1 and 0 would give 10 and 11, which do not fit in one
    // digit.
    return std::to_string(r < 2 ? 0 : 11 - r);
}

// Prefix that the key builder with an emission type puts before the reason of a failure. The older
// form reports its reasons without it.
const char* const kWrap = "Falha ao montar chave da NFe - Motivo: ";

TEST(NFeUtilsChave, PublishedKeysVerify) {
    const test::TBaseDirIsLogDir logs;
    for (const char* key : {"52060433009911002506550120000007800267301615",
                            "13181017921427000125650010000000309887251170",
                            "43171207364617000135550000000120141000120146"}) {
        SCOPED_TRACE(key);
        const std::string k = key;
        EXPECT_TRUE(ValidaAutenticidadeDV(k, vm60, LogDir()));
        EXPECT_TRUE(ValidaAutenticidadeDV(k, vm30, LogDir()));
        // Changes nothing but the check digit, to the next one up with 9 wrapping to 0, so a key
        // ending in 1615 becomes one ending in 1616. The result is still 44 digits long and fails
        // on the digit alone.
        const std::string wrong = k.substr(0, 43) + (k[43] == '9' ? "0" : std::string(1, k[43] + 1));
        EXPECT_FALSE(ValidaAutenticidadeDV(wrong, vm60, LogDir()));
        EXPECT_EQ(CalculaDigitoModulo11(k.substr(0, 43)), k.substr(43));
    }
    // A field that is not a number is the rebuild's error.
    EXPECT_EQ(RaisedBy([] {
                  // The eight characters before the check digit are the cNF, here 000X2014, which
                  // is the part the message quotes.
                  ValidaAutenticidadeDV("43171207364617000135550000000120141000X20146", vm60, "");
              }).Message,
              std::string(kWrap) + "O Código (controle do sistema) Nota Fiscal \"000X2014\" "
                                   "deve ser um número Inteiro.");
}

TEST(NFeUtilsChave, BuiltKeysMatchIndependentCheckDigit) {
    // The body is the 43 digits before the check digit. In the first row the date gives 2403,
    // series 1 becomes 001, number 123 becomes 000000123 and code 4567 becomes 00004567, with the
    // emission type standing between the last two.
    struct TRow {
        const char *data, *uf, *cnpj, *mod, *serie, *nnf, *tpEmis, *cnf, *body;
    } rows[] = {
        {"2024-03-05T10:00:00-03:00", "35", "12345678000195", "55", "1", "123", "1", "4567",
         "3524031234567800019555001000000123100004567"},
        // An 11-character CPF gets "000" in front; the series may be empty.
        {"2017-12-01", "43", "12345678901", "65", "", "1", "9", "12345678",
         "4317120001234567890165000000000001912345678"},
        {"2018-10-20T08:15:00-04:00", "13", "17921427000125", "65", "1", "30", "9", "88725117",
         "1318101792142700012565001000000030988725117"},
        {"2017-12-11", "43", "07364617000135", "55", "0", "12014", "1", "12014",
         "4317120736461700013555000000012014100012014"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.body);
        // For the first row the weighted sum is 545, the remainder is 6 and the key therefore ends
        // in 5.
        EXPECT_EQ(CalculaChave(r.data, r.uf, r.cnpj, r.mod, r.serie, r.nnf, r.tpEmis, r.cnf,
                               LogDir()),
                  std::string(r.body) + ExpectedDV(r.body));
    }
    // Over a run of numbers both remainders that give 0 (0 and 1) occur.
    bool remainder0 = false, remainder1 = false;
    for (int n = 1; n <= 60; ++n) {
        const std::string nnf = std::to_string(n);
        // The literal already holds four of the nine digits of the note number, so the number is
        // filled to five. Together with the nine digits at the end this makes 43.
        const std::string body = "35240312345678000195550010000" +
                                 std::string(5 - nnf.size(), '0') + nnf + "100004567";
        const std::string key =
            CalculaChave("2024-03-05", "35", "12345678000195", "55", "1", nnf, "1", "4567", "");
        ASSERT_EQ(key, body + ExpectedDV(body));
        // The sum is repeated here because ExpectedDV answers "0" for remainder 0 and for
        // remainder 1, which hides the case that occurred.
        int sum = 0;
        for (size_t i = 0; i < body.size(); ++i) sum += (body[42 - i] - '0') * (2 + i % 8);
        remainder0 |= sum % 11 == 0;
        remainder1 |= sum % 11 == 1;
    }
    // Guards the test itself: if the range of numbers stopped covering both cases, the loop would
    // pass without having tried them.
    EXPECT_TRUE(remainder0 && remainder1);
}

TEST(NFeUtilsChave, EachFailedCheckInItsOrder) {
    // Each row also breaks every later check, so only the first one may be reported.
    struct TRow {
        // Going down the table, the reported fault is repaired and the next check gets its turn:
        // lengths and ranges first, then the date, then empty fields, then one number check per
        // field. Series "A" and emission type "X" pass the early checks and are caught only as
        // non-numbers, whereas "1234" and "12" are stopped early.
        const char *data, *uf, *cnpj, *mod, *serie, *nnf, *tpEmis, *cnf;
        std::string motivo;
    } rows[] = {
        {"2024", "", "x", "", "1234", "", "12", "123456789",
         "O Código da nota(cNF) \"123456789\", excede o máximo de 8 dígitos (Manual 4.01)"},
        {"2024", "", "x", "", "1234", "", "12", "1", "A série não pode ser maior que 999"},
        {"2024", "", "x", "", "12", "", "12", "1",
         "O valor do tipo de emissão(tpEmis) \"12\" é inesperado."},
        {"2024-3-5", "", "x", "", "A", "", "1", "1",
         "2024-3-5 Data de Emissão no Formato inválido.Utilizar YYYY-MM-DD para NF-e 2.0 ou "
         "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00"},
        {"2024-03-05", "", "x", "55", "A", "7", "1", "1",
         "Os Campos: Código da UF Emitente =  \rCNPJ/CPF do Emitente = x \rCódigo do Modelo do "
         "Documento Fiscal = 55 \rNúmero da Nota Fiscal = 7\rTipo de Emissão = 1\rCódigo "
         "(controle do sistema) Nota Fiscal = 1\rsão campos obrigatórios para o cálculo do "
         "dígito verificador."},
        {"2024-03-05", "S5", "x", "y", "A", "z", "X", "w",
         "O Código da UF Emitente \"S5\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "x", "y", "A", "z", "X", "w",
         "O CNPJ/CPF do Emitente \"x\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "1", "y", "A", "z", "X", "w",
         "O Código do Modelo do Documento Fiscal \"y\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "1", "55", "A", "z", "X", "w",
         "A Série do Documento Fiscal \"A\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "1", "55", "1", "z", "X", "w",
         "O Número da Nota Fiscal \"z\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "1", "55", "1", "2", "X", "w",
         "O Código (controle do sistema) Nota Fiscal \"w\" deve ser um número Inteiro."},
        {"2024-03-05", "35", "1", "55", "1", "2", "X", "3",
         "O Tipo de Emissão \"X\" deve ser um número Inteiro."},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.motivo);
        const test::TRaised raised = RaisedBy([&] {
            CalculaChave(r.data, r.uf, r.cnpj, r.mod, r.serie, r.nnf, r.tpEmis, r.cnf, LogDir());
        });
        EXPECT_EQ(raised.ClassName, "EzebNFeCheckParams");
        // The texts separate their fields with a bare \r, and that is part of the comparison.
        EXPECT_EQ(raised.Message, kWrap + r.motivo);
    }
}

TEST(NFeUtilsChave, KeyOfOtherThan44DigitsIsRefused) {
    const test::TBaseDirIsLogDir logs;
    // Each row has one field of the wrong length. Fields that are too long are not cut, and a
    // 13-digit CNPJ is not filled up, so the keys come out with 43 digits in the first row and 45
    // in the others.
    struct TRow {
        const char *uf, *cnpj, *nnf, *body;
    } rows[] = {
        {"35", "1234567800019", "123", "352403123456780001955001000000123100004567"},
        {"35", "123456780001950", "123", "35240312345678000195055001000000123100004567"},
        {"35", "12345678000195", "1234567890", "35240312345678000195550011234567890100004567"},
        {"135", "12345678000195", "123", "13524031234567800019555001000000123100004567"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.body);
        // The check digit is still worked out over the wrong-sized body, because the message
        // quotes the complete key.
        const std::string key = r.body + ExpectedDV(r.body);
        EXPECT_EQ(RaisedBy([&] {
                      CalculaChave("2024-03-05", r.uf, r.cnpj, "55", "1", r.nnf, "1", "4567", "");
                  }).Message,
                  kWrap + ("A Chave da NFe " + key + " deve possuir exatamente 44 dígitos."));
    }
    // The form without an emission type does not accept an 11-digit CPF, which the other form
    // fills with "000". Its exception class differs as well.
    const test::TRaised old = RaisedBy(
        [] { CalculaChave("2024-03-05", "35", "12345678901", "55", "1", "123", "4567"); });
    EXPECT_EQ(old.ClassName, "EzebCheckParams");
}

TEST(NFeUtilsChave, ServerFailureIsWrapped) {
    // Registering returns the factory that was in place. It is kept, because the replacement
    // applies to the whole process and would make later tests fail too.
    const TComObjectFactory real = RegisterComClass(
        CLASS_zebGovUtils, []() -> TInterfacePtr { throw EServerError("servidor parado"); });
    const test::TRaised raised = RaisedBy([] {
        CalculaChave("2024-03-05", "35", "12345678000195", "55", "1", "1", "1", "1", LogDir());
    });
    // Put back before the expectations. RaisedBy has turned the exception into a value, so this
    // line is reached even though the call failed.
    RegisterComClass(CLASS_zebGovUtils, real);
    EXPECT_EQ(raised.ClassName, "EzebNFeCheckParams");
    EXPECT_EQ(raised.Message, std::string(kWrap) + "servidor parado");
}

TEST(NFeUtilsChave, OldLayout) {
    const test::TBaseDirIsLogDir logs;
    // This layout has no emission type and gives the cNF nine digits instead of eight, so 4567
    // becomes 000004567 and the body still has 43 digits.
    const std::string body = "3524031234567800019555001000000123000004567";
    EXPECT_EQ(CalculaChave("2024-03-05", "35", "12345678000195", "55", "1", "123", "4567"),
              body + ExpectedDV(body));
    // These messages come without the kWrap prefix. The date text also has a space after
    // "inválido." that the newer form lacks, so the two must not be merged.
    struct TRow {
        const char *data, *uf, *cnpj, *cls;
        std::string msg;
    } rows[] = {
        {"2024-3-5", "", "", "EzebNFeCheckParams",
         "2024-3-5 Data de Emissão no Formato inválido. Utilizar YYYY-MM-DD para NF-e 2.0 ou "
         "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00"},
        {"2024-03-05", "", "x", "EzebNFeCheckParams",
         "Os Campos: Código da UF Emitente =  \rCNPJ/CPF do Emitente = x \rCódigo do Modelo do "
         "Documento Fiscal = 55 \rNúmero da Nota Fiscal = 1\rCódigo (controle do sistema) Nota "
         "Fiscal = 2\rsão campos obrigatórios para o cálculo do dígito verificador."},
        {"2024-03-05", "35", "1.2", "EzebNFeCheckTXT",
         "O campo CNPJ/CPF: 1.2 deve ser um número Inteiro"},
    };
    for (const TRow& r : rows) {
        // The series is empty in every row, yet none of the messages complains about it.
        const test::TRaised raised =
            RaisedBy([&] { CalculaChave(r.data, r.uf, r.cnpj, "55", "", "1", "2"); });
        EXPECT_EQ(raised.ClassName, r.cls);
        EXPECT_EQ(raised.Message, r.msg);
    }
}

TEST(NFeUtilsChave, DecodeByLayout) {
    const std::string key = "43171207364617000135550000000120141000120146";
    const TzebDecodeChaveNFe novo = DecodeChave(key, vm50a, LogDir());
    const std::vector<std::string> esperado = {"43", "1712", "07364617000135", "55", "000",
                                               "000012014", "1", "00012014", "6"};
    EXPECT_EQ((std::vector<std::string>{novo.cUF, novo.AAMM, novo.CNPJ, novo.Modelo, novo.Serie,
                                        novo.nNF, novo.tpEmis, novo.cNF, novo.cDV}),
              esperado);
    // The older layout reads the same 44 digits differently: the "1" that was the emission type
    // joins 00012014 to form a nine-digit cNF, and tpEmis stays empty.
    const TzebDecodeChaveNFe antigo = DecodeChave(key, vm202a, LogDir());
    EXPECT_EQ(antigo.tpEmis, "");
    EXPECT_EQ(antigo.cNF, "100012014");
    const test::TRaised raised = RaisedBy([&] { DecodeChave(key + "1", vm60, LogDir()); });
    EXPECT_EQ(raised.ClassName, "EzebCheckParams");
    EXPECT_EQ(raised.Message, "A Chave da NFe " + key + "1 deve possuir exatamente 44 dígitos.");
}

TEST(NFeUtilsChave, ContingencyDataString) {
    // The amount 10050 is filled with zeros to 14 digits. The pieces add up to 2 + 1 + 14 + 14 + 1
    // + 1 + 2 = 35, and the check digit follows as the 36th.
    const std::string body = "35" "1" "12345678000195" "00000000010050" "1" "2" "05";
    ASSERT_EQ(body.size(), 35u);
    EXPECT_EQ(CalculaDadosDaNFe("35", "1", "12345678000195", "10050", "1", "2", "05", LogDir()),
              body + ExpectedDV(body));
    const test::TRaised raised = RaisedBy(
        [] { CalculaDadosDaNFe("35", "1", "12.345", "10050", "1", "2", "05", LogDir()); });
    EXPECT_EQ(raised.ClassName, "EzebNFeCheckTXT");
    EXPECT_EQ(raised.Message, "O campo CNPJ: 12.345 deve ser um número Inteiro");
}

TEST(NFeUtilsChave, Gtin) {
    // Weights 3 and 1 alternate, starting with 3 at the rightmost data digit. For 96385074 the sum
    // is 86, and 4 more reach the next ten. For the 18-digit code it is 143, giving 7; raising its
    // first digit to 2 makes 146, so 7 no longer fits. An empty code is accepted, while eight
    // zeros are refused although their check digit agrees.
    struct TRow {
        const char* code;
        bool valid;
    } rows[] = {
        {"", true},
        {"96385074", true},             // EAN-8
        {"036000291452", true},         // UPC-A (12)
        {"4006381333931", true},        // EAN-13
        {"00012345600012", true},       // GTIN-14
        {"106141411234567897", true},   // SSCC: all 17 data digits weigh
        {"106141411234567896", false},
        {"206141411234567897", false},  // first data digit of the SSCC counts
        {"96385075", false},
        {"4006381333932", false},
        {"00000000", false},
        {"9638507", false},
        {"400638133393", false},
        {"40063813339310", false},
        {"1061414112345678970", false},
    };
    for (const TRow& r : rows) EXPECT_EQ(ValidaEAN(r.code), r.valid) << r.code;
    // A letter raises an error instead of giving false, so callers have to be ready for both
    // outcomes.
    EXPECT_EQ(RaisedBy([] { ValidaEAN("9638507A"); }).ClassName, "EConversionError");
}

TEST(NFeUtilsChave, MunicipalityCodes) {
    // The first three codes follow the calculation. The other nine end in a digit it does not
    // give, such as 2201919 where it yields 1, and must be accepted all the same.
    for (const char* code : {"3550308", "3304557", "5300108", "2201919", "2201988", "2202251",
                             "2611533", "3117836", "3152131", "4305871", "5203939", "5203962"})
        EXPECT_TRUE(ValidaCodigoMunicipio(code)) << code;
    // An empty code and one without its check digit give false and do not raise.
    for (const char* code : {"3550309", "3304550", "2201910", "", "355030"})
        EXPECT_FALSE(ValidaCodigoMunicipio(code)) << code;
    // Digits are weighted 1, 2, 1, 2, 1, 2 and two-digit products are reduced to their digit sum:
    // 355030 gives 3 + 1 + 5 + 0 + 3 + 0 = 12, and 8 more reach 20. The second argument does not
    // change the result.
    EXPECT_EQ(CalcDigVerificadorCodMunicipio("355030", "no effect"), "8");
    EXPECT_EQ(CalcDigVerificadorCodMunicipio("330455", ""), "7");
    EXPECT_EQ(RaisedBy([] { ValidaCodigoMunicipio("35503A8"); }).ClassName, "EConversionError");
}

TEST(NFeUtilsChave, StateTable) {
    const std::pair<const char*, const char*> table[] = {
        {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"},
        {"DF", "53"}, {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"},
        {"MG", "31"}, {"PA", "15"}, {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"},
        {"RJ", "33"}, {"RN", "24"}, {"RS", "43"}, {"RO", "11"}, {"RR", "14"}, {"SC", "42"},
        {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"AN", "91"}};
    // The count matches the rows above, so an entry added to the library list without a row here
    // fails the test.
    EXPECT_EQ(ListaCodigosUF().Count(), 28);
    for (const auto& [uf, code] : table) {
        EXPECT_EQ(GetCodeUF(uf), code);
        EXPECT_EQ(GetUF(code), uf);
    }
    EXPECT_EQ(GetCodeUF("sp"), "35");
    // "SP=35" is a name and code joined, and must not be found as if it were a name.
    for (const char* none : {"EX", "", "SP=35"}) EXPECT_EQ(GetCodeUF(none), "") << none;
    // "3" begins several codes, so a search by prefix would wrongly find a state.
    for (const char* none : {"99", "", "3"}) EXPECT_EQ(GetUF(none), "") << none;
}

TEST(NFeUtilsChave, ToleranceIsExact) {
    // Both bounds belong to the range, yet a value 1e-7 beyond one is already outside, so adding a
    // slack of 1e-6 to hide rounding would break these rows. NaN gives false in each of the three
    // positions.
    struct TRow {
        double value, reference, tolerance;
        bool within;
    } rows[] = {
        {10.005, 10, 0.01, true},
        {10.01, 10, 0.01, true},   // exactly at either bound
        {9.99, 10, 0.01, true},
        {10.0100001, 10, 0.01, false},
        {9.9899999, 10, 0.01, false},
        {0.8, 0.7, 0.1, true},     // 0.7 + 0.1 falls below 0.8 in binary floating point
        {0.7, 0.8, 0.1, true},     // 0.8 - 0.1 lies above 0.7 there
        {0.8000001, 0.7, 0.1, false},
        {101, 100, 1.0, true},
        {101.01, 100, 1.0, false},
        {1e300, 1e300, 1, true},   // beyond the exact type: compared in extended precision
        {INFINITY, 1, 1, false},
        {NAN, 10, 1, false},
        {10, NAN, 1, false},
        {10, 10, NAN, false},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(CompareComTolerancia(r.value, r.reference, r.tolerance), r.within)
            << r.value << " ~ " << r.reference << " +- " << r.tolerance;
}

TEST(NFeUtilsChave, DigestOfNoteAndProtocol) {
    // "abc=" is no real digest of this note, yet the first comparison succeeds: only the two
    // stored texts are compared, and nothing is recalculated from the note's content.
    const std::string nota = "<NFe><Signature><DigestValue>abc=</DigestValue></Signature></NFe>";
    EXPECT_TRUE(CompareDigValLogsNFe(nota, "<protNFe><digVal>abc=</digVal></protNFe>"));
    EXPECT_FALSE(CompareDigValLogsNFe(nota, "<protNFe><digVal>abd=</digVal></protNFe>"));
}

}  // namespace
}  // namespace zeb
