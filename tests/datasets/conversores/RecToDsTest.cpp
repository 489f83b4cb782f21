// TX2 records read into the document through the dictionary's "rec" positions.
#include <gtest/gtest.h>


#include "core/zebNFeException.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

std::vector<std::string> Nota(const std::string& aNumero, const std::vector<std::string>& aItens = {}) {
    std::vector<std::string> nota = {"A|2.00|", "B|35|1234|VENDA|55|1|" + aNumero + "|2010-05-10|",
                                     "C02|12345678000195|", "C|EMPRESA|"};
    // aItens replaces the default item as a whole, so a list that is given must bring its own "H"
    // record.
    const std::vector<std::string> itens =
        aItens.empty() ? std::vector<std::string>{"H|1|", "I|A1|PRODUTO|5102|"} : aItens;
    nota.insert(nota.end(), itens.begin(), itens.end());
    return nota;
}

using L = std::vector<std::string>;

// Takes the left side by value and appends to that copy, so the order of the records is the order
// written, which decides the note a record belongs to.
L operator+(L a, const L& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The reader fills a document it does not own. Tests look at ds after the conversion, even a
// failed one.
class RecToDsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.SetVersaoEsquema(pl_005a);
        // The helper writes the dictionary into the folder and returns its path. The last part of
        // the folder name matters: one test below depends on it.
        ds.SetXMLDicionario(GravarNFeDicionarioTX2(dir.Path() + "dic"));
    }
    // The batch in ds is not emptied here; notes of an earlier call stay, so tests that count them
    // clear it first.
    void Converter(const std::vector<std::string>& aLinhas) {
        leitor.SetTXT(TextoTX2(aLinhas));
        leitor.Converter(ds);
    }

    // Declared first so that it is destroyed last: the dictionary file outlives the document that
    // uses it.
    TTempDir dir;
    TzebNFeDataSets ds;
    TzebNFeRecToDs leitor;
};

// All cases share one document and one reader. The last note needs no closing record: the end of
// the text saves it, while a new "A", in either case, saves the one before.
TEST_F(RecToDsTest, RecordsFillTheNotesAsTheLayoutSays) {
    struct TCaso {
        const char* Caso;
        std::vector<std::string> Linhas;
        std::vector<std::string> Contem;  // pieces of the last note
        int Notas;
    } casos[] = {
        {"ignored ids and a lower-case id",
         L{"NOTAFISCAL|1|", "NOTA FISCAL|1|"} + Nota("1") + L{"a|2.00|", "B|35|1|X|55|1|2|2010-05-10|", "C02|12345678000195|"},
         {"<natOp>X</natOp>"}, 2},
        {"a line without its final \"|\"", Nota("1", {"H|1", "I|A1|SEM BARRA|5102"}), {"<xProd>SEM BARRA</xProd>"}, 1},
        {"\"W|\" with no value fires no action", Nota("1", {"H|1|", "W|", "I|A1|DEPOIS|5102|"}), {"<xProd>DEPOIS</xProd>"}, 1},
        {"\"&\" stored as its entity", Nota("1", {"H|1|", "I|A1|P & Q <1>|5102|"}), {"<xProd>P &amp; Q &lt;1&gt;</xProd>"}, 1},
        {"\"end_of_line\" is a value like any other", Nota("1", {"H|1|", "I|end_of_line|DEPOIS|5102|"}),
         {"<cProd>end_of_line</cProd><xProd>DEPOIS</xProd>"}, 1},
        {"two notes", Nota("1") + Nota("2"), {"<nNF>2</nNF>"}, 2},
        {"two items, volumes with seals", Nota("1", {"H|1|", "I|A1|UM|5102|", "H|2|", "I|B2|DOIS|6102|"}) +
                                              L{"X26|1|", "X33|L1|", "X33|L2|", "X26|2|", "X33|L3|"},
         {"<xProd>UM</xProd>", "<xProd>DOIS</xProd>"}, 1},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        // Without this the count would include the notes of the previous cases.
        ds.LoteNFe().Clear();
        ASSERT_NO_THROW(Converter(c.Linhas));
        EXPECT_EQ(leitor.ErrorList().Count(), 0) << leitor.ErrorList().Text();
        ASSERT_EQ(ds.LoteNFe().Count(), c.Notas);
        for (const std::string& parte : c.Contem)
            EXPECT_NE(ds.LoteNFe()[c.Notas - 1].find(parte), std::string::npos) << ds.LoteNFe()[c.Notas - 1];
    }
    // Given in lower case and kept in upper case, like the two ids that are ignored from the
    // start. The record "Z99" then passes, although an unknown id otherwise fails the conversion.
    leitor.IgnoreList().Add("z99");
    Converter(Nota("3") + L{"Z99|x|"});
    EXPECT_EQ(leitor.ErrorList().Count(), 0);
    EXPECT_EQ(leitor.IgnoreList().Items(), (L{"NOTA FISCAL", "NOTAFISCAL", "Z99"}));
}

// The second "A" does two things in this order: it saves the open note (the batch goes from 0 to
// 1) and then opens the next. That gives six events for two notes.
TEST_F(RecToDsTest, TheFourEventsFireAroundTheSaveAndOpenOfARecordA) {
    std::vector<std::string> vistos;
    leitor.BeforeIncluir = [&](TzebNFeRecToDs&) { vistos.push_back("BeforeIncluir"); };
    // The number is the document's state just after the record opened a note.
    leitor.AfterIncluir = [&](TzebNFeRecToDs&) { vistos.push_back("AfterIncluir " + IntToStr(ds.State())); };
    leitor.BeforeSalvar = [&](TzebNFeRecToDs&) { vistos.push_back("BeforeSalvar " + IntToStr(ds.LoteNFe().Count())); };
    leitor.AfterSalvar = [&](TzebNFeRecToDs&) { vistos.push_back("AfterSalvar " + IntToStr(ds.LoteNFe().Count())); };
    Converter(Nota("1") + Nota("2"));
    EXPECT_EQ(vistos, (L{"BeforeIncluir", "AfterIncluir 3", "BeforeSalvar 0",
                                                "AfterSalvar 1", "BeforeIncluir", "AfterIncluir 3"}));
    EXPECT_EQ(ds.LoteNFe().Count(), 2);  // the last note saved without events
}

// The dictionary comes from the same helper both times; only the name of its folder differs, and
// that decides whether "H" saves the open AUTXML record.
TEST_F(RecToDsTest, AnItemSavesTheOpenAuthorisedPartyOnlyForAVm50aDictionary) {
    for (const bool vm50a : {false, true}) {
        SCOPED_TRACE(vm50a);
        ds.SetXMLDicionario(GravarNFeDicionarioTX2(dir.Path() + (vm50a ? "vm50a" : "vm60")));
        // Neither expected value, so the test also fails if the event never fires.
        TDataSetState estado = dsInactive;
        // Looks at the state just before the first note is saved. The second note is there to
        // cause this event, since the last note is saved without one.
        leitor.BeforeSalvar = [&](TzebNFeRecToDs&) { estado = ds.FindDataSet("AUTXML").State(); };
        Converter(Nota("1", {"GA02|11222333000181|", "H|1|", "I|A1|P|5102|"}) + Nota("2"));
        EXPECT_EQ(estado, vm50a ? dsBrowse : dsInsert);
    }
}

// A bad line does not stop the reading: the rest is still read, good notes are saved, and the
// exception comes at the end. That is why a good note after the bad line, as in the cases before
// any "A", is also in the batch.
TEST_F(RecToDsTest, BadLinesFailTheConversionAndLeaveTheirNoteOutOfTheBatch) {
    struct TCaso {
        const char* Caso;
        std::vector<std::string> Linhas;
        std::string Linha;     // "[n] text" of the first failure
        std::string Mensagem;  // piece of its reason
    } casos[] = {
        {"an unmapped position", Nota("1") + Nota("2", {"H|1|", "I|A1|P|5102|9|"}), "[11] I|A1|P|5102|9|",
         "Registro I, posição 5: Não foi encontrado campo configurado para o Grupo I na posição 5"},
        {"an unknown record", Nota("1") + Nota("2") + L{"Q99|1|"}, "[12] Q99|1|",
         "Registro Q99, posição 2"},
        {"a value one character too long", Nota("1") + Nota("2") + L{"C|" + std::string(61, 'x') + "|"},
         "[12] C|" + std::string(61, 'x') + "|", "(xNome_C03): o valor tem 61 caracteres e o campo admite 60"},
        {"a value the field refuses", Nota("1") + Nota("2") + L{"E|" + std::string(55, 'a') + "&b|"},
         "[12] E|" + std::string(55, 'a') + "&b|", "(xNome_E04): O campo não suporta o caracter &"},
        {"a line without an id", Nota("1") + Nota("2") + L{"|x|"}, "[12] |x|",
         "Registro [] sem identificador"},
        {"a file name that names no file", L{"/tmp/notas.tx2"} + Nota("1"), "[0] /tmp/notas.tx2",
         "Registro [/tmp/notas.tx2] sem identificador"},
        {"a \"B\" before any \"A\"", L{"B|35|"} + Nota("1"), "[0] B|35|",
         "Registro B, posição 2 (cUF_B02): o grupo B não tem registro aberto"},
        {"an item before any \"A\"", L{"H|1|"} + Nota("1"), "[0] H|1|",
         "Registro H antes do registro A que abre a nota"},
        {"a volume before any \"A\"", L{"X26|1|"} + Nota("1"), "[0] X26|1|",
         "Registro X26 antes do registro A que abre a nota"},
        {"a seal before its volume", Nota("1") + Nota("2") + L{"X33|L1|"}, "[12] X33|L1|",
         "(nLacre_X34): o grupo LACRE não tem registro aberto"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        ds.LoteNFe().Clear();
        try {
            Converter(c.Linhas);
            ADD_FAILURE() << "converted";
        } catch (const EzebNFeConvTX2& e) {
            // Searching backwards from position 0 can only match at the start, so this compares
            // the beginning of the message, line number and text included.
            EXPECT_EQ(e.Message().rfind("Não foi possível converter a Linha: " + c.Linha + "\rErro: ", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.Mensagem), std::string::npos) << e.Message();
        }
        // The reader is shared, yet each case finds exactly one entry, so the list starts anew
        // with each conversion.
        EXPECT_EQ(leitor.ErrorList().Count(), 1);
        ASSERT_EQ(ds.LoteNFe().Count(), 1);  // the good note only
        EXPECT_NE(ds.LoteNFe()[0].find("<nNF>1</nNF>"), std::string::npos);
    }

    // Three bad lines: every one listed, the conversion raised once for the first.
    try {
        Converter(Nota("1", {"H|1|", "I|A1|P|5102|9|", "I|A1|P|5102|8|", "Q99|1|"}));
        ADD_FAILURE() << "converted";
    } catch (const EzebNFeConvTX2& e) {
        EXPECT_NE(e.Message().find("[5] I|A1|P|5102|9|"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("\rOutras falhas: 2"), std::string::npos) << e.Message();
    }
    ASSERT_EQ(leitor.ErrorList().Count(), 3);
    // An entry keeps the class of the original failure, while the exception that reaches the
    // caller is EzebNFeConvTX2.
    EXPECT_EQ(leitor.ErrorList()[0].rfind("EXCEPTION, EzebDataSetFieldNotFoundException, Registro I, posição 5", 0), 0u);
}

TEST_F(RecToDsTest, ConverterXmlReturnsTheNotesOrNothing) {
    // ConverterXML gets no document from the caller, so dictionary and schema version must be set
    // on the reader itself.
    leitor.SetXMLDicionario(ds.XMLDicionario());
    leitor.SetVersaoEsquema(pl_005a);
    leitor.SetTXT(TextoTX2(Nota("1") + Nota("2")));
    const std::string lote = leitor.ConverterXML();
    TStringList notas;
    notas.SetText(lote);
    EXPECT_EQ(notas.Count(), 2);
    EXPECT_NE(notas[1].find("<nNF>2</nNF>"), std::string::npos);

    // The UTF-8 mark must be skipped, or the first id would not be "A". The bytes E7 and FA are
    // not valid UTF-8 here, so they are read as Windows-1252 in spite of the mark. The literal is
    // split to keep "ca" out of the hex escape.
    WriteFile(dir / "notas.tx2", "\xEF\xBB\xBF" + TextoTX2(Nota("1", {"H|1|", "I|A1|A\xE7\xFA" "car|5102|"})));
    leitor.SetTXT(dir / "notas.tx2");  // a file named is read, cp1252 taken as such
    EXPECT_NE(leitor.ConverterXML().find("<xProd>Açúcar</xProd>"), std::string::npos);

    leitor.SetTXT(TextoTX2(Nota("1") + L{"Q99|1|"}));
    // The caller gets an exception and no partial batch, unlike Converter(ds), which leaves the
    // good notes in the caller's document.
    EXPECT_THROW(leitor.ConverterXML(), EzebNFeConvTX2);

    // Without a document a record raises the runtime's root exception, outside the tree.
    try {
        // Calls the record handler directly, with group, position and value. That it finds no
        // document shows that the ConverterXML calls above left none behind.
        leitor.HandleGroupSelected("A", {{"A", 2, "2.00"}});
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The catch also accepts derived classes, so the name is compared to make sure it is the
        // root class itself.
        EXPECT_EQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), "Não foi definido um dataset para executar a conversão.");
    }
}

}  // namespace
}  // namespace zeb::test
