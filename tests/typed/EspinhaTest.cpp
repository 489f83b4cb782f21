// The spine of the typed model: the component's settings, notes and their documents, the
// note's defaults, the failures of Add, the missing current document, the XML of several
// notes, ownership of replaced groups and shared items, and one whole note written with
// SetCampo against the same steps on the datasets component.
#include "support/NFeAssinadaTestSupport.h"
#include "TipadoTestSupport.h"
#include "core/zebNFeException.h"
#include "support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

const char kSemNota[] = "Não há NotaFiscal ativa para receber o valor.";

// What the root writes into every new note, as steps of the datasets road.
const TPassos kPadroes = {{"versao_A02", "0.00"},
                          {"xPais_C15", "BRASIL"},
                          {"cPais_C14", "1058"},
                          {"xPais_E15", "BRASIL"},
                          {"cPais_E14", "1058"},
                          {"vTroco_YA09", "0.00"}};

// The settings live in globals shared by all components. A setter writes its global, and
// constructing a component writes the defaults again, which is why creating outro brings the
// version back from pl_009j to pl_009.
TEST(TipadoEspinha, ComponentSettingsReachTheGlobals) {
    TzebNFeDataSetsTipado comp;
    EXPECT_EQ(comp.VersaoEsquema(), pl_009);
    EXPECT_EQ(comp.FusoHorario(), "-03:00");
    EXPECT_EQ(vVersaoEsquema, pl_009);
    EXPECT_EQ(vFusoHorario, "-03:00");
    comp.SetFXmlDicionario("x.xml");
    comp.SetFDiretorioLogErro("logs/");
    comp.SetFVersaoEsquema(pl_009j);
    EXPECT_EQ(vXmlDicionario, "x.xml");
    EXPECT_EQ(vDiretorioLogErro, "logs/");
    EXPECT_EQ(vVersaoEsquema, pl_009j);
    TzebNFeDataSetsTipado outro;
    EXPECT_EQ(vVersaoEsquema, pl_009) << "the values set last win for every component";
    // The log folder is global and would outlast this test, so it is emptied for the tests that
    // follow in the same process.
    comp.SetFDiretorioLogErro("");
}

// Add makes the new note's document the current one and writes the defaults into it. The typed
// getter must agree with the raw field: "0.00" in the document, 0.0 in the object.
TEST(TipadoEspinha, NewNoteWritesItsDefaults) {
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    EXPECT_EQ(vNFeDataSets, &nota.Documento());
    for (const auto& [campo, valor] : kPadroes) EXPECT_EQ(Valor(nota, campo), valor) << campo;
    EXPECT_EQ(nota.NFe().infNFe().Versao(), 0.0);
}

// One way to make Add fail: the settings to apply and the exact class and message expected. An
// empty Dicionario is a case of its own, a path set to nothing, and differs from nullptr.
struct TCasoFalha {
    TVersaoEsquema Versao;
    const char* Dicionario;  // nullptr: the shipped one
    const char* Classe;
    const char* Mensagem;
};

// The first row fails on the version with a good dictionary; the other two have a good version, so
// that the dictionary is what fails.
const TCasoFalha kFalhas[] = {
    {pl_008i2, nullptr, "EzebNFeVersaoEsquemaException",
     "Versão Esquema inválido. Configure a versão na propriedade VersaoEsquema com valor pl_009 ou superior."},
    {pl_009k, "", "EzebDataSetFileNotFoundException",
     "Xml Dicionário inválido. Configure o caminho do dicionário na propriedade XmlDicionario."},
    {pl_009k, "nao-existe/NFeDataSets.xml", "EzebDataSetFileNotFoundException",
     "Xml Dicionário inválido. Configure o caminho do dicionário na propriedade XmlDicionario."},
};

// A failed Add or Insert must leave no trace: the count stays 1 and the current document is again
// that of the first note. The first note has to be added before the loop, while the settings are
// still good.
TEST(TipadoEspinha, FailedAddKeepsTheCountAndThePreviousDocument) {
    TTempDir logs;
    TComponenteTipado comp;
    comp.SetFDiretorioLogErro(logs.Path());
    NotaFiscal& primeira = comp.NotasFiscais().Add();
    for (const auto& caso : kFalhas) {
        comp.SetFVersaoEsquema(caso.Versao);
        comp.SetFXmlDicionario(caso.Dicionario ? caso.Dicionario : Dicionario400());
        for (bool inserir : {false, true}) {
            try {
                inserir ? comp.NotasFiscais().Insert(0) : comp.NotasFiscais().Add();
                ADD_FAILURE() << caso.Classe;
            } catch (const EzebNFeException& e) {
                EXPECT_EQ(e.ClassName(), caso.Classe);
                EXPECT_EQ(e.Message(), caso.Mensagem);
            }
            EXPECT_EQ(comp.NotasFiscais().Count(), 1);
            EXPECT_EQ(vNFeDataSets, &primeira.Documento());
        }
        // Writing through the component shows that the restored document is usable, not merely
        // that the pointer matches.
        comp.SetCampo("natOp_B04", caso.Classe);
        EXPECT_EQ(Valor(primeira, "natOp_B04"), caso.Classe);
    }
    EXPECT_NE(ReadFile(logs / "nfe_exception.log").find(kFalhas[0].Mensagem), std::string::npos);
    comp.SetFDiretorioLogErro("");
}

// Every way of writing without a note fails with the same clear error, logged where the
// component says, and leaves the object holding the new value.
void ConfereSemDocumento(TzebNFeDataSetsTipado& comp) {
    // ADD_FAILURE does not throw, so a write that wrongly succeeds is reported and the remaining
    // ways are still tried.
    auto confere = [](auto&& escrita) {
        try {
            escrita();
            ADD_FAILURE() << "wrote without a current document";
        } catch (const EzebNFeDataSetException& e) {
            EXPECT_EQ(e.Message(), kSemNota);
        }
    };
    confere([&] { comp.SetCampo("natOp_B04", "X"); });
    TInfNFe inf;
    // The setter stores the value in the object before it writes to the document, so the ID
    // survives the exception.
    confere([&] { inf.SetFID("NFe1"); });
    EXPECT_EQ(inf.ID(), "NFe1");
    tipado::TColecao<TInfNFe, &tipado::AbreGrupo<"NREF">> lista;
    // New fails before the item joins the list, so the count stays 0.
    confere([&] { lista.New(); });
    EXPECT_EQ(lista.Count(), 0);
    // Here the constructor alone throws, since creating a TNFe already writes defaults; a TInfNFe
    // can be created without a document.
    confere([] { TNFe nfe; });
}

TEST(TipadoEspinha, NoCurrentDocumentBeforeTheFirstNoteAndAfterItsNoteIsDestroyed) {
    TTempDir logs;
    TComponenteTipado comp;
    comp.SetFDiretorioLogErro(logs.Path());
    // The steps below mean nothing if an earlier test left a current document behind, so the test
    // stops here in that case.
    ASSERT_EQ(vNFeDataSets, nullptr);
    ConfereSemDocumento(comp);
    EXPECT_NE(ReadFile(logs / "nfe_exception.log").find(kSemNota), std::string::npos);

    NotaFiscal& primeira = comp.NotasFiscais().Add();
    comp.NotasFiscais().Add();
    // The deleted note is the current one, as it was added last. The current document then becomes
    // none; it does not fall back to the first note.
    comp.NotasFiscais().Delete(1);
    ConfereSemDocumento(comp);
    EXPECT_EQ(Valor(primeira, "versao_A02"), "0.00") << "the first note's document lives on";
    comp.SetFDiretorioLogErro("");
}

// Insert(0) moves the first note to index 1 without moving the object, so the reference nota stays
// good. With two notes, index 2 is the first that GetItem refuses. The refused SetItem leaves the
// slot as it was.
TEST(TipadoEspinha, NotesCannotBeCopiedIntoTheCollection) {
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    NotaFiscal& outra = comp.NotasFiscais().Insert(0);
    EXPECT_EQ(&comp.NotasFiscais().GetItem(0), &outra);
    EXPECT_THROW(comp.NotasFiscais().SetItem(1, outra), EAbstractCallError);
    EXPECT_EQ(&comp.NotasFiscais().GetItem(1), &nota);
    EXPECT_THROW(comp.NotasFiscais().GetItem(2), EListError);
    EXPECT_THROW(comp.NotasFiscais().Insert(3), EListError);
}

TEST(TipadoEspinha, EachNoteGivesItsOwnXmlFollowedByCrLf) {
    TComponenteTipado comp;
    NotaFiscal& primeira = comp.NotasFiscais().Add();
    // Each note is filled right after its own Add, while its document is the current one.
    PreencherComSetCampo(comp, primeira, notas::Modelo55DoisItens());
    NotaFiscal& segunda = comp.NotasFiscais().Add();
    PreencherComSetCampo(comp, segunda, notas::RastroEMedicamento());

    const std::string lote = comp.NotasFiscais().GerarXml();
    const std::string esperada1 = GerarInfNFe(kPadroes + notas::Modelo55DoisItens(), pl_009k);
    const std::string esperada2 = GerarInfNFe(kPadroes + notas::RastroEMedicamento(), pl_009k);
    // Compared byte for byte rather than by canonical form, because the line ends are part of what
    // is tested.
    EXPECT_EQ(lote, esperada1 + "\r\n" + esperada2 + "\r\n");
    // The collection's GerarXml above has already saved this note once, so its own call returns
    // the text twice.
    EXPECT_EQ(primeira.GerarXML(), esperada1 + "\r\n" + esperada1 + "\r\n") << "each call saves again";
}

// The typed component and the datasets component take the same steps, with the defaults spelled
// out for the second. The signed result must then pass both the schema and the signature check.
TEST(TipadoEspinha, SetCampoNoteEqualsTheDatasetsNoteAndIsValidSigned) {
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    PreencherComSetCampo(comp, nota, notas::Modelo55DoisItens());
    const std::string infNFe = PrimeiroInfNFe(nota.GerarXML());
    EXPECT_TRUE(MesmoXmlCanonico(GerarInfNFe(kPadroes + notas::Modelo55DoisItens(), pl_009k), infNFe));
    const std::string assinada = AssinarNFe(infNFe);
    EXPECT_EQ(ErrosDoEsquema(assinada), "");
    EXPECT_TRUE(AssinaturaConfere(assinada));
}

// guardado and lista are held outside the inner block, so their counts can be checked after the
// component is gone.
TEST(TipadoEspinha, ReplacedGroupsAndSharedItemsAreFreedOnce) {
    auto guardado = std::make_shared<TInfNFe>();
    auto lista = std::make_shared<TNotasFiscais>();
    {
        TComponenteTipado comp;
        NotaFiscal& nota = comp.NotasFiscais().Add();
        nota.NFe().SetFinfNFe(guardado);
        // Setting the same group twice must not free it while it is being replaced by itself.
        nota.NFe().SetFinfNFe(guardado);
        EXPECT_EQ(&nota.NFe().infNFe(), guardado.get());
        EXPECT_THROW(nota.NFe().SetFinfNFe(nullptr), EzebNFeCheckParams);
        nota.NFe().infNFe().SetFID("NFe35");

        NotaFiscal& outra = comp.NotasFiscais().Add();
        // The target is also the note added last, so its document is the current one and receives
        // the ID. With another note added in between, the values would land in that note's
        // document.
        outra.NFe().Assign(nota.NFe());
        EXPECT_EQ(Valor(outra, "id_A03"), "NFe35") << "Assign writes into the current document";

        using TLista = tipado::TColecao<TInfNFe, &tipado::AbreGrupo<"NREF">>;
        // Held by pointer so that the source list can be destroyed while b still uses its items.
        auto a = std::make_unique<TLista>();
        TLista b;
        a->New().SetFID("1");
        a->New().SetFID("2");
        EXPECT_EQ(outra.Documento().FindDataSet("NREF").State(), dsInsert) << "New opens its record";
        // This item must vanish in the Assign below: the count afterwards is 2, not 3.
        b.New();
        b.Assign(*a);
        ASSERT_EQ(b.Count(), 2);
        EXPECT_EQ(&b[1], &a->GetItem(1)) << "a list copy shares the very items";
        a.reset();
        EXPECT_EQ(b[0].ID(), "1");
        b.SetItem(0, std::make_shared<TInfNFe>());
        EXPECT_EQ(b[0].ID(), "");
        // Assigning a list to itself must not empty it before copying.
        b.Assign(b);
        EXPECT_EQ(b.Count(), 2);

        lista->Add();
        // The component's former collection is let go here together with its notes, and lista gets
        // a second holder.
        comp.SetNotasFiscais(lista);
        comp.NotasFiscais().Delete(0);
        EXPECT_EQ(vNFeDataSets, nullptr);
        comp.NotasFiscais().Add();
    }
    EXPECT_EQ(guardado.use_count(), 1) << "the notes let the stored group go";
    // One note was added, deleted and added again, so one is left after the component has gone.
    EXPECT_EQ(lista->Count(), 1) << "the collection lives on with its other holder";
    lista.reset();
    // Dropping the last holder destroys that note, which must also clear the global pointer to its
    // document.
    EXPECT_EQ(vNFeDataSets, nullptr);
}

}  // namespace
}  // namespace zeb::test
