// The additional information of the print data: the composed text, its split into the box
// and the continuation, the contributor notes and the tax messages.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

// The heading that opens the continuation. In the split cases it stands before a remainder that
// holds text, and is absent, not left alone, when the whole text fits the box.
const std::string kCont = "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\n";

TEST(DanfeDadosAdicionais, SplitIntoTheBoxAndItsContinuation) {
    // One split: Texto goes in with the box size and wrap mode, Primeira is what the box must hold
    // and Resto what must be left for the continuation, heading included.
    struct TCaso {
        const char* Nome;
        bool QuebraAutomatica;
        int Linhas, Colunas;
        std::string Texto, Primeira, Resto;
    };
    std::string dez, sete, tres;
    for (int i = 1; i <= 10; ++i) {
        dez += "Linha " + std::to_string(i) + "\r\n";
        (i <= 7 ? sete : tres) += "Linha " + std::to_string(i) + "\r\n";
    }
    // 150 characters at 68 columns make rows of 68, 68 and 14, three rows of the seven, so nothing
    // goes to the continuation.
    const std::string longa(150, 'a');
    // Without word wrap, rows are cut at the column count, blank lines are dropped and CR, LF or
    // CRLF all end a line. With word wrap, words are rejoined with one space after each, the last
    // included, and the old line breaks become spaces. At 10 columns "aaa bbb " takes 8, so "ccc"
    // would pass the limit and starts the remainder. A word longer than the columns stays whole.
    // The fiscal heading is the exception to the rejoining: it keeps a line of its own on the
    // continuation.
    const TCaso casos[] = {
        {"ten lines", false, 7, 68, dez, sete, kCont + tres},
        {"one long line", false, 7, 68, longa,
         std::string(68, 'a') + "\r\n" + std::string(68, 'a') + "\r\n" + std::string(14, 'a') + "\r\n", ""},
        {"empty lines vanish", false, 7, 68, "A\r\n\r\n\nB\r", "A\r\nB\r\n", ""},
        {"fits", false, 7, 68, "Pedido 1", "Pedido 1\r\n", ""},
        {"no columns work as 68", false, 7, 0, longa,
         std::string(68, 'a') + "\r\n" + std::string(68, 'a') + "\r\n" + std::string(14, 'a') + "\r\n", ""},
        {"no rows work as 7", false, 0, 68, dez, sete, kCont + tres},
        {"word wrap", true, 2, 10, "aaa bbb ccc ddd eee fff ggg", "aaa bbb \r\n", kCont + "ccc ddd eee fff ggg "},
        {"word wrap that fits", true, 7, 68, "Pedido 123\r\nEntrega", "Pedido 123 Entrega \r\n", ""},
        {"word longer than the columns", true, 3, 5, "abcdefghij k", "abcdefghij \r\n", kCont + "k "},
        {"fiscal heading on the continuation", true, 1, 20,
         "Pedido 1\r\nObservações destinadas ao Fisco:\r\nProcon", "Pedido 1 \r\n",
         kCont + "\r\nObservações destinadas ao Fisco:\r\nProcon "},
    };
    for (const TCaso& c : casos) {
        // A new object for each case, so the wrap option of one case can't leak into the next.
        TzebNFeDanfeDados60 d;
        d.SetInfCplQuebrarLinhaAut(c.QuebraAutomatica);
        // Both outputs start as "x", so an expected empty remainder proves that the call overwrote
        // the string and didn't merely leave it alone.
        std::string primeira = "x", resto = "x";
        d.SeparaObservacoes(c.Texto, primeira, resto, c.Linhas, c.Colunas);
        EXPECT_EQ(primeira, c.Primeira) << c.Nome;
        EXPECT_EQ(resto, c.Resto) << c.Nome;
    }
}

// Gives a lambda the std::function type that the cases and the direct Preenchido calls use. The
// TCaso field of the same name hides this function only inside that struct, so the case
// initialisers still reach it.
template <class F>
std::function<void(TzebNFeDanfeDados60&)> Opcoes(F f) {
    return std::function<void(TzebNFeDanfeDados60&)>(f);
}

TEST(DanfeDadosAdicionais, ComposedTextOfTheNote) {
    // One composed text: Nota holds the steps that build the note, Opcoes the settings applied to
    // the print data, and Obs the full text expected in ObsContribuinte. An Opcoes of {} is an
    // empty function, so those cases run with the default settings.
    struct TCaso {
        const char* Nome;
        TPassos Nota;
        std::function<void(TzebNFeDanfeDados60&)> Opcoes;
        std::string Obs;
    };
    // Each "+" step opens a further group, so the fields after it belong to a new contributor
    // note. The second text has markup characters, which must come back from the XML as plain
    // characters.
    const TPassos obsCont = {{"+", "OBSCONT"}, {"xCampo_Z05", "Pedido"},  {"xTexto_Z06", "123"},
                             {"+", "OBSCONT"}, {"xCampo_Z05", "Vendedor"}, {"xTexto_Z06", "<y> & Cia"}};
    // An invoice of 300.00 paid in two duplicates of 150.00, which become two "Parcela" lines.
    const TPassos cobranca = {{"nFat_Y03", "123"}, {"vOrig_Y04", "300.00"}, {"vDesc_Y05", "0.00"},
                              {"vLiq_Y06", "300.00"}, {"+", "DUP"}, {"nDup_Y08", "001"},
                              {"dVenc_Y09", "2024-05-10"}, {"vDup_Y10", "150.00"}, {"+", "DUP"},
                              {"nDup_Y08", "002"}, {"dVenc_Y09", "2024-06-10"}, {"vDup_Y10", "150.00"}};
    // The expected texts fix the order of the parts. Duplicates and volumes come before the note's
    // own text, one line each. The fiscal text, the sharing message and the FCP totals come after
    // it on lines of their own. Contributor notes and the exempted ICMS continue the same line
    // after a space or two. Removing the bracketed plate leaves the blanks on both of its sides,
    // hence the double space after "Entrega". For volumes, the first of the two weights is printed
    // and the second isn't.
    const TCaso casos[] = {
        {"delimiter", Nota("1", notas::InfCpl("Pedido 123|Entrega a combinar")),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetLineDelimiter("|"); }), "Pedido 123\r\nEntrega a combinar\r\n"},
        {"plate text taken out", Nota("1", notas::InfCpl("Entrega [Placa: XYZ-9876 MG] urgente")), {},
         "Entrega  urgente\r\n"},
        {"CDATA markers", Nota("1", notas::InfCpl("<![CDATA[Pedido 5]]>")), {}, "Pedido 5\r\n"},
        {"fiscal text", Nota("1", notas::InfCpl("Pedido 1") + TPassos{{"infAdFisco_Z02", "Art. 1"}}), {},
         "Pedido 1\r\nObservações destinadas ao Fisco:\r\nArt. 1\r\n"},
        {"contributor notes not printed", Nota("1", notas::InfCpl("Pedido 1") + obsCont), {}, "Pedido 1\r\n"},
        {"contributor notes printed", Nota("1", notas::InfCpl("Pedido 1") + obsCont),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetImprimirObsCont(true); }),
         "Pedido 1  Pedido: 123\r\nVendedor: <y> & Cia\r\n"},
        {"duplicates", Nota("1", cobranca + notas::InfCpl("Pedido 1")),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetImprimirDuplicata(true); }),
         "Parcela Num.: 001, Venc.: 10/05/2024, Valor: 150,00\r\n"
         "Parcela Num.: 002, Venc.: 10/06/2024, Valor: 150,00\r\nPedido 1\r\n"},
        {"volumes", Nota("1", notas::Volume("1", "CAIXA", "1.000", "1.500") +
                                  notas::Volume("2", "PALETE", "2.000", "2.500") + notas::InfCpl("Pedido 1")),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetImprimirVolume(true); }),
         "Esp.: CAIXA Marca: ZEB Num.: 1 Qtd.: 1 P.Liq.: 1,000\r\n"
         "Esp.: PALETE Marca: ZEB Num.: 1 Qtd.: 2 P.Liq.: 2,000\r\nPedido 1\r\n"},
        {"sharing", Nota("1", TPassos{{"vICMSUFDest_W04e", "0.00"}, {"vFCPUFDest_W04c", "10.00"}} +
                                  notas::InfCpl("Pedido 1")),
         Opcoes([](TzebNFeDanfeDados60& o) {
             // Of the two amounts, 0.00 gives no line and 10.00 gives one.
             o.SetMensagemPartilhaAutomatica(true);
             // The sharing line is over 80 characters long. At 68 columns it would be cut in two,
             // and at 100 it stays on one row as expected.
             o.SetInfCplMaxCol(100);
         }),
         "Pedido 1\r\nTotal do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: 10,00\r\n"},
        {"FCP totals", Nota("1", notas::InfCpl("Pedido 1")),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetMensagemFCP(true); }),
         "Pedido 1\r\nTotal FCP R$:0,80\r\nTotal FCP ST R$:0,16\r\n"},
        {"no FCP above zero", Nota("1", notas::InfCpl("Pedido 1") + TPassos{{"vFCP_W04h", "0.00"}, {"vFCPST_W06a", "0.00"}}),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetMensagemFCP(true); }), "Pedido 1\r\n"},
        {"exempted ICMS", Nota("1", notas::InfCpl("Pedido 1") + TPassos{{"vICMSDeson_W04a", "1234.50"}}),
         Opcoes([](TzebNFeDanfeDados60& o) { o.SetMensagemIcmsDesonerado(true); }),
         "Pedido 1 Valor do ICMS Desonerado: 1.234,50\r\n"},
    };
    for (const TCaso& c : casos) {
        // Each note goes through the whole path, from building and authorising to filling, so the
        // text is checked as it lands in the print data and not as a helper returns it.
        auto d = Preenchido(Autorizada(c.Nota), c.Opcoes);
        EXPECT_EQ(Valor(Dados(*d), "ObsContribuinte"), c.Obs) << c.Nome;
        // These texts all fit the box, so an empty continuation shows that no part was moved or
        // repeated there.
        EXPECT_EQ(Valor(Dados(*d), "ContinuaObsContribuinte"), "") << c.Nome;
    }
}

TEST(DanfeDadosAdicionais, ContributorNotesSharingFieldsAndSinglePhaseTexts) {
    const TPassos obsCont = {{"+", "OBSCONT"}, {"xCampo_Z05", "Pedido"},  {"xTexto_Z06", "123"},
                             {"+", "OBSCONT"}, {"xCampo_Z05", "Vendedor"}, {"xTexto_Z06", "<y> & Cia"}};
    // No settings are given here. The contributor notes still get their dataset rows, although the
    // composed text leaves them out until SetImprimirObsCont is set.
    auto d = Preenchido(Autorizada(Nota("1", obsCont + TPassos{{"vICMSUFDest_W04e", "0.00"}, {"vFCPUFDest_W04c", "10.00"}})));
    const TDataSet& obs = *d->DataSourceObsCont()->DataSet();
    EXPECT_EQ(Coluna(obs, "xCampo"), (std::vector<std::string>{"Pedido", "Vendedor"}));
    EXPECT_EQ(Coluna(obs, "xTexto"), (std::vector<std::string>{"123", "<y> & Cia"}));
    // The note number is padded to nine digits and repeated on each row, which ties the detail
    // rows to their note.
    EXPECT_EQ(Coluna(obs, "nNF"), (std::vector<std::string>{"000000001", "000000001"}));
    // The main row has room for one contributor note and takes the first of the two.
    EXPECT_EQ(Valor(Dados(*d), "IdentCampo"), "Pedido");
    EXPECT_EQ(Valor(Dados(*d), "ContCampo"), "123");
    EXPECT_EQ(Valor(Dados(*d), "vICMSUFDest"), "0,00");
    EXPECT_EQ(Valor(Dados(*d), "vFCPUFDest"), "10,00");
    // The steps of this note don't give this amount, and the field still reads 0,00 and not an
    // empty text.
    EXPECT_EQ(Valor(Dados(*d), "vICMSUFRemet"), "0,00");

    // A note with an ICMS15 item lists the own-tax line, then the retention line.
    const TPassos icms15 = {{"orig_N11", "0"}, {"CST_N12", "15"}, {"qBCMono_N37a", "100.0000"},
                            {"adRemICMS_N38", "1.5000"}, {"vICMSMono_N39", "150.00"},
                            {"qBCMonoReten_N39a", "50.0000"}, {"adRemICMSReten_N40", "1.2000"},
                            {"vICMSMonoReten_N41", "60.00"}, {"CST_Q06", "07"}, {"CST_S06", "07"}};
    // The totals of the note agree with its single item: 100 at 1.5000 is 150.00 and 50 at 1.2000
    // is 60.00. The lines built from them run to about 100 characters, so 120 columns keep each on
    // one row.
    auto mono = Preenchido(Autorizada(notas::Cabecalho("1") +
                                      TPassos{{"qBCMono_W06b1", "100.0000"}, {"vICMSMono_W06c", "150.00"},
                                              {"qBCMonoReten_W06c1", "50.0000"}, {"vICMSMonoReten_W06d", "60.00"}} +
                                      notas::Item("1", icms15)),
                           Opcoes([](TzebNFeDanfeDados60& o) { o.SetInfCplMaxCol(120); }));
    EXPECT_EQ(Valor(Dados(*mono), "ObsContribuinte"),
              "ICMS monofásico próprio: BC 100,0000 (em litros); Alíquota: R$ 1,5000; ICMS mono: R$ 150,00\r\n"
              "ICMS monofásico sujeito a retenção: BC 50,0000 (em litros); Alíquota: R$ 1,2000; ICMS mono: R$ 60,00\r\n");
    // The item observation keeps the retention line in place of the own-tax one.
    EXPECT_EQ(Valor(*mono->DataSourceItens()->DataSet(), "ItemObs"),
              "\r\nICMS monofásico sujeito a retenção: BC 50,0000 (em litros); Alíquota: R$ 1,2000; ICMS mono: R$ 60,00");
}

}  // namespace
}  // namespace zeb::test
