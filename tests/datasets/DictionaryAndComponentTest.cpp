// Loading the dictionary, finding groups and fields, and the component's own behaviour.
#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "NFeDocumentTestSupport.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

// The demangler returns a buffer from malloc, or null on failure, in which case the mangled name
// is used. The text is copied before the buffer is freed; freeing null does nothing.
std::string Demangle(const std::type_info& t) {
    int status = 0;
    char* n = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = n ? n : t.name();
    std::free(n);
    return s;
}

TEST_F(NFeDocumentTest, DictionaryBuildsGroupsFieldsAndLinks) {
    EXPECT_EQ(ds.ListDataSets().front()->Name(), "A");
    // Addresses are compared, so the lookup has to ignore case and also return the same object
    // both times.
    EXPECT_EQ(&ds.FindDataSet("dup"), &ds.FindDataSet("DUP"));
    TXmlDataSetNFe& i = *ds.I();
    EXPECT_EQ(i.GetXmlMasterSource(), "H");
    EXPECT_EQ(i.GetXMLMasterField(), "handle");
    EXPECT_EQ(i.GetXMLKeyField(), "hH");
    EXPECT_EQ(ds.A()->GetXmlMasterSource(), "");

    TzebNFeXMLField& natOp = ds.Campo("NATOP_B04");
    EXPECT_EQ(natOp.Name(), "BnatOp_B04");
    // A field that permits escaping gets 20 characters of room beyond its declared size: 60 in the
    // dictionary becomes 80 here, while the mapped size stays 60.
    EXPECT_EQ(natOp.Size(), 80);
    EXPECT_EQ(natOp.TamanhoMapeadoDataSet(), 60);
    EXPECT_TRUE(natOp.GetPermiteEscapar());
    // A list of group=position pairs, which is what Campo(group, position) searches. A field
    // without the entry gives an empty text.
    EXPECT_EQ(natOp.Rec(), "B=3,b01=4");
    EXPECT_EQ(ds.Campo("cProd_I02").Rec(), "");
    EXPECT_FALSE(ds.Campo("hH").Visible());
    // One value per line, and the blank inside "5 405" is kept as written.
    EXPECT_EQ(ds.Campo("CFOP_I08").GetEnumText(), "5102\r\n6102\r\n5 405\r\n");
    EXPECT_EQ(ds.Campo("cUF_B02").DisplayLabel(), "Código da UF");
    EXPECT_EQ(ds.Campo("cUF_B02").GetDica(), "Código IBGE da UF do emitente");
    EXPECT_EQ(ds.Campo("xCampo_Z05").GetTpNode(), "atributo");
}

TEST(DictionaryLoadTest, MalformedOrIncompleteDictionariesFailWithTheirMessages) {
    TTempDir dir;
    struct TCaso {
        const char* caso;
        std::string texto;
        std::string mensagem;
    } casos[] = {
        {"not XML", "<dicionario><A>", "Erro no arquivo " + dir.Path() + "d.xml ."},
        {"group without link element", "<d><A><campos><campo nome=\"handle\" tamanho=\"1\"/></campos></A></d>",
         "Erro ao criar lista de datasets."},
        {"size not a number", "<d><A><campos><campo nome=\"x_A\" tamanho=\"dez\"/></campos><link/></A></d>",
         "Tamanho dez inválido no campo x_A do grupo A."},
    };
    // A new document is made for each case, so a failed load cannot influence the next. The file
    // name stays the same, which is why the first message can be built in the table.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.caso);
        WriteFile(dir / "d.xml", c.texto);
        TzebXMLDataSetNFe doc;
        try {
            doc.SetXMLDicionario(dir / "d.xml");
            ADD_FAILURE();
        } catch (const EzebDataSetLoadTemplateException& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    TzebXMLDataSetNFe doc;
    try {
        doc.SetXMLDicionario(dir / "falta.xml");
        ADD_FAILURE();
    } catch (const EzebDataSetFileNotFoundException& e) {
        // The / binds tighter than the +, so the path is joined first and then set into the
        // message.
        EXPECT_EQ(e.Message(), "Arquivo: " + dir / "falta.xml" + " não encontrado.");
    }
}

TEST(DictionaryLoadTest, AttributesAreReadExactlyAndCarryOver) {
    TTempDir dir;
    // "visible" must be exactly "s"; a missing "tamanho" carries over; values may hold
    // quotes, colons and markup characters.
    WriteFile(dir / "d.xml",
              "<d><G><c><campo nome=\"handle\" tamanho=\"7\"/>"
              "<campo nome=\"a_G\" visible=\"S\" dica=\"x:1:&quot;&lt;y&gt;\"/>"
              "<campo nome=\"b_G\" visible=\"s\" escape=\"sim\"/></c><l/></G></d>");
    TzebXMLDataSetNFe doc;
    doc.SetXMLDicionario(dir / "d.xml");
    TXmlFieldNFe& a = doc.Campo("a_G");
    // The capital "S" does not count as "s", so the field stays hidden.
    EXPECT_FALSE(a.Visible());
    // No size is given on this field; 7 comes from the handle field before it.
    EXPECT_EQ(a.Size(), 7);
    EXPECT_EQ(a.GetDica(), "x:1:\"<y>");
    EXPECT_TRUE(doc.Campo("b_G").Visible());
    // Here escape="sim" does not switch escaping on.
    EXPECT_FALSE(doc.Campo("b_G").GetPermiteEscapar());
}

TEST_F(NFeDocumentTest, FieldsAreFoundByGroupAndPositionOfTheirRecordEntry) {
    // natOp_B04 carries "B=3,b01=4", so both this lookup and the next reach it, and the group is
    // matched without regard to case.
    EXPECT_EQ(ds.Campo("b", 3).FieldName(), "natOp_B04");
    EXPECT_EQ(ds.Campo("B01", 4).FieldName(), "natOp_B04");
    EXPECT_EQ(ds.Campo("e02", 5).FieldName(), "UF_E12");
    struct TCaso {
        const char* grupo;
        int posicao;
        const char* mensagem;
    } casos[] = {
        {"", 1, "O Grupo deve ser informado para encontrar o campo desejado."},
        {"E", 9, "Não foi encontrado campo configurado para o Grupo E na posição 9"},
    };
    for (const TCaso& c : casos) {
        try {
            ds.Campo(c.grupo, c.posicao);
            ADD_FAILURE() << c.grupo;
        } catch (const EzebNFeException& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    // Without a dictionary even a well-formed request fails, and with a different exception class
    // than an unknown position.
    TzebNFeDataSets vazio;
    try {
        vazio.Campo("B", 1);
        ADD_FAILURE();
    } catch (const EzebNFeCheckParams& e) {
        EXPECT_EQ(e.Message(),
                  "Não existem DataSets carregados. Verifique se o XMLDicionário foi informado.");
    }
}

TEST_F(NFeDocumentTest, EachSchemaVersionSelectsItsOwnClassAndAFreshDocument) {
    // Walks the enum by number, so a version added between the two ends is covered without a
    // change here, provided its class follows the naming rule below.
    for (int v = pl_005a; v <= pl_009k; ++v) {
        const auto versao = static_cast<TVersaoEsquema>(v);
        ds.SetVersaoEsquema(versao);
        // Class names drop the underscore of the version: "pl_008i1" belongs to TzebDS_pl008i1.
        std::string esperado = "zeb::TzebDS_" + ReplaceAll(VersaoEsquemaToStr(versao), "_", "");
        EXPECT_EQ(Demangle(typeid(*ds.ActiveDSVersao())), esperado);
        // Changing the version leaves no groups behind, so a dictionary must be loaded afterwards
        // before fields can be used.
        EXPECT_TRUE(ds.ListDataSets().empty());
    }
    // The version first, then the dictionary, gives a loaded document.
    const std::string path = GravarNFeDicionarioPequeno(dir.Path());
    ds.SetVersaoEsquema(pl_008i1);
    ds.SetXMLDicionario(path);
    EXPECT_TRUE(dynamic_cast<TzebDS_pl008i1*>(ds.ActiveDSVersao()));
    EXPECT_FALSE(ds.ListDataSets().empty());
    EXPECT_TRUE(dynamic_cast<TzebDS_pl006s*>(ds.ActiveDSVersao()));  // its designed ancestor
    EXPECT_FALSE(dynamic_cast<TzebDS_pl006t*>(ds.ActiveDSVersao()));
}

TEST_F(NFeDocumentTest, SettingTheDictionaryAgainStartsAFreshBatch) {
    NotaComDoisItens();
    ds.Salvar();
    ASSERT_EQ(ds.LoteNFe().Count(), 1);
    // The path is unchanged on purpose: assigning it still reloads and empties the batch, rather
    // than being skipped as no change.
    ds.SetXMLDicionario(ds.XMLDicionario());
    EXPECT_EQ(ds.LoteNFe().Count(), 0);
}

TEST(DataSetsComponentTest, ErrorLogDirectoryIsCreatedWithItsParents) {
    TTempDir dir;
    TzebNFeDataSets ds;
    ds.SetDiretorioLogErro(dir / "a/b/c");
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    // An empty name is accepted and switches the folder off instead of raising an error.
    ds.SetDiretorioLogErro("");
    EXPECT_EQ(ds.DiretorioLogErro(), "");

    // A folder below a file cannot be made: refused by name, the earlier folder kept.
    WriteFile(dir / "arquivo", "x");
    ds.SetDiretorioLogErro(dir / "a");
    try {
        // "arquivo" is a plain file, so no folder can be created under it. The setter must raise
        // before it replaces the stored value, or the last check would find the unusable path.
        ds.SetDiretorioLogErro(dir / "arquivo/log");
        ADD_FAILURE() << "accepted";
    } catch (const EzebNFeDataSetException& e) {
        EXPECT_NE(e.Message().find(dir / "arquivo/log"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(ds.DiretorioLogErro(), dir / "a");
}

}  // namespace
}  // namespace zeb::test
