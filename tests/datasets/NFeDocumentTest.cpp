// The note workflow through the datasets component: opening, filling, items, saving, the
// access key, the checks at post and the batch text.
#include "NFeDocumentTestSupport.h"
#include "core/zebNFeException.h"

namespace zeb::test {
namespace {

// The 43 digits before the check digit: state 35, year and month 1005 from 2010-05-10, the
// issuer's CNPJ, model 55, then series 1, number 123 and code 1234 padded to 3, 9 and 9 digits.
// Their weighted sum is 477, 477 % 11 is 4, so the check digit is 11 - 4 = 7.
const std::string kCorpoChave = "35" "1005" "12345678000195" "55" "001" "000000123" "000001234";

TEST_F(NFeDocumentTest, NoteWithTwoItemsIsSavedWithItsKeyAndItemsLinkedToTheirHeader) {
    NotaComDoisItens();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.StateItem(), dsInsert);
    ds.Salvar();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.StateItem(), dsBrowse);

    // Saving writes the key back into the note: Id_A03 gets it behind "NFe", cDV_B23 gets its last
    // digit (index 43), and cNF_B03 changes from the "1234" typed by the fixture to its nine-digit
    // form.
    const std::string chave = kCorpoChave + DigitoModulo11(kCorpoChave);
    EXPECT_EQ(Get("Id_A03"), "NFe" + chave);
    EXPECT_EQ(Get("cDV_B23"), chave.substr(43));
    EXPECT_EQ(Get("cNF_B03"), "000001234");
    // The fixture never fills this field, so its text has to come from the component or its
    // dictionary.
    EXPECT_EQ(Get("verProc_B27"), "Versao Aplicativo9");

    ASSERT_EQ(ds.LoteNFe().Count(), 1);
    const std::string& infNFe = ds.LoteNFe()[0];
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(infNFe.rfind("<infNFe Id=\"NFe" + chave + "\" versao=\"2.00\">", 0), 0u) << infNFe;
    EXPECT_TRUE(infNFe.ends_with("</infNFe>"));

    // Each item's groups show that item's records while "H" is walked.
    TzebNFeCustomDataSet& doc = *ds.ActiveDSVersao();
    // The saved records stay readable after the post. In the template, a field placed inside a tag
    // becomes an attribute and one placed in the content becomes an element.
    std::string itens;
    TXmlDataSetNFe& h = *ds.H();
    ASSERT_EQ(h.RecordCount(), 2);
    for (h.First(); !h.Eof(); h.Next())
        itens += doc.ParserConverter("<det @h(nItem_H02)><prod>@i(cProd_I02)</prod></det>");
    EXPECT_EQ(itens,
              "<det nItem=\"1\"><prod><cProd>A1</cProd></prod></det>"
              "<det nItem=\"2\"><prod><cProd>B2</cProd></prod></det>");
    h.First();
    h.Next();
    EXPECT_EQ(h.FieldByName("handle").AsString(), "2");
    EXPECT_EQ(ds.I()->FieldByName("hH").AsString(), "2");
}

TEST_F(NFeDocumentTest, EachSavedNoteAddsOneEntryToTheBatch) {
    NotaComDoisItens();
    ds.Salvar();
    ds.Incluir();
    PreencherCabecalho();
    // Replaces the 123 set by the header helper, so the second key differs. This note has no items
    // and is still saved.
    Set("nNF_B08", "124");
    ds.Salvar();
    ASSERT_EQ(ds.LoteNFe().Count(), 2);
    EXPECT_NE(ds.LoteNFe()[0], ds.LoteNFe()[1]);
    EXPECT_NE(ds.LoteNFe()[1].find("000000124"), std::string::npos);
}

// The header helper fills CNPJ_C02 in both passes, so the only difference between them is
// CPF_C02a.
TEST_F(NFeDocumentTest, KeyTakesTheCnpjOfDOnlyWhenTheIssuerCpfIsAlsoFilled) {
    for (bool comCpf : {true, false}) {
        ds.Incluir();
        PreencherCabecalho();
        Set("CNPJ_D02", "11222333000181");
        if (comCpf) Set("CPF_C02a", "12345678909");
        ds.Salvar();
        // The CNPJ starts at index 9 of the Id: 3 characters of "NFe", 2 of the state and 4 of the
        // year and month.
        EXPECT_EQ(Get("Id_A03").substr(9, 14), comCpf ? "11222333000181" : "12345678000195");
    }
}

// A value of blanks counts as empty. The second case shows that the "Dica:" part is left out of
// the message when it has no hint to give.
TEST_F(NFeDocumentTest, RequiredFieldLeftEmptyNamesFieldLabelAndHint) {
    struct TCaso {
        const char* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"cProd_I02", "   ",
         "O Campo [cProd_I02] referente a [Código do produto] deve ser preenchido. Dica: Informe o código"},
        {"CNPJ_C02", "",
         "O Campo [CNPJ_C02] referente a [CNPJ do emitente] deve ser preenchido."},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.campo);
        NotaComDoisItens();
        Set(c.campo, c.valor);
        try {
            ds.Salvar();
            ADD_FAILURE() << "saved";
        } catch (const EzebNFeDataSetException& e) {
            EXPECT_EQ(e.ClassName(), "EzebNFeDataSetException");
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        // A failed save adds nothing to the batch and leaves the note open for correction.
        // Cancelar then closes it, so that the next case starts from a new note.
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_EQ(ds.LoteNFe().Count(), 0);
        ds.Cancelar();
    }
}

// The allowed list is checked at the post, not on assignment: Set accepts "57" and Salvar throws.
TEST_F(NFeDocumentTest, ValueOutsideTheAllowedListFailsThePost) {
    NotaComDoisItens();
    Set("mod_B06", "57");
    try {
        ds.Salvar();
        ADD_FAILURE() << "saved";
    } catch (const EzebNFeDataSetException& e) {
        EXPECT_EQ(e.Message(), "Conteúdo 57 é inválido para o campo mod_B06 [Modelo].");
    }
    // Allowed values are compared without regard to case; quotes group an item.
    ds.Cancelar();
    NotaComDoisItens();
    // The value contains a space, so it matches only if the list keeps "5 405" as a single entry.
    Set("CFOP_I08", "5 405");
    EXPECT_NO_THROW(ds.Salvar());
}

// The first note is saved so that the batch holds one entry before the failure. Cancelling must
// discard the open records of every group without touching that entry.
TEST_F(NFeDocumentTest, CancelAfterAFailedSaveEmptiesTheGroupsAndKeepsTheBatch) {
    NotaComDoisItens();
    ds.Salvar();
    NotaComDoisItens();
    Set("cProd_I02", "");
    EXPECT_THROW(ds.Salvar(), EzebNFeDataSetException);
    ds.Cancelar();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.StateItem(), dsBrowse);
    for (const auto& g : ds.ListDataSets()) EXPECT_EQ(g->RecordCount(), 0) << g->Name();
    EXPECT_EQ(ds.LoteNFe().Count(), 1);
}

TEST_F(NFeDocumentTest, RecordNumbersGrowPerGroupAcrossNotes) {
    ds.Incluir();
    ds.IncluirCobranca();
    ds.IncluirCobranca();  // the first record holds only its number: dropped, not checked
    // The second record is still being inserted and the first was dropped, so nothing is posted
    // yet. Group names are found in either case, here "dup" and below "DUP".
    EXPECT_EQ(ds.FindDataSet("dup").RecordCount(), 0);
    Set("nDup_Y08", "001");
    ds.SalvarCobranca();
    // The dropped record used up number 1. A new note does not restart the count, so the record
    // opened below gets 3.
    EXPECT_EQ(ds.FindDataSet("DUP").FieldByName("handle").AsString(), "2");
    ds.Incluir();
    ds.IncluirCobranca();
    EXPECT_EQ(ds.FindDataSet("DUP").FieldByName("handle").AsString(), "3");
}

// A component with no version chosen starts at pl_009k. Without a dictionary it has no fields or
// groups, and each operation reports that with its own exception and text; the group name "b"
// comes back in upper case.
TEST_F(NFeDocumentTest, OperationsWithoutADictionaryFail) {
    TzebNFeDataSets vazio;
    EXPECT_TRUE(dynamic_cast<TzebDS_pl009k*>(vazio.ActiveDSVersao()) != nullptr);
    try {
        vazio.Salvar();
        ADD_FAILURE();
    } catch (const EzebNfeDataSetConfigException& e) {
        EXPECT_EQ(e.Message(), "Arquivo Estrutura do XML não configurado.");
    }
    try {
        vazio.Campo("verProc_B27");
        ADD_FAILURE();
    } catch (const EzebDataSetFieldNotFoundException& e) {
        EXPECT_EQ(e.Message(), "Campo verProc_B27 não encontrado");
    }
    try {
        vazio.FindDataSet("b");
        ADD_FAILURE();
    } catch (const EzebDataSetException& e) {
        EXPECT_EQ(e.Message(), "Parte B não encontrada.");
    }
}

}  // namespace
}  // namespace zeb::test
