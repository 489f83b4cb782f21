// The main row of the print data from signed and authorised notes: the frame, the fields,
// transport and volumes, stamps, the entry checks of the versions and bad input.
#include <gtest/gtest.h>

#include <functional>

#include "DanfeDadosTestSupport.h"
#include "core/zebNFeUtils.h"
#include "support/NFeFixtures.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::test {
namespace {

const char kPrevisao[] = "PREVISÃO DE DANFE. SEM VALOR FISCAL";

// Absent values are turned into empty strings, so rows compared through this helper do not tell an
// unset field from an empty one.
std::vector<std::vector<std::string>> Linhas(const TDataSet& ds) {
    std::vector<std::vector<std::string>> r(ds.StoredRecordCount());
    for (int i = 0; i < ds.StoredRecordCount(); ++i)
        for (int f = 0; f < ds.FieldCount(); ++f) r[i].push_back(ds.StoredValue(i, f).value_or(""));
    return r;
}

// Checks the ground the other tests stand on. If a fixture stopped being a properly signed and
// authorised note, failures elsewhere would point at the filling instead of at the fixture.
TEST(DanfeDadosPrincipal, FixturesAreSignedValidAuthorisedNotes) {
    for (const TPassos& nota : {Nota("1"), Nota("7", notas::Volume("1", "CAIXA", "1.000", "1.500") +
                                                        notas::Reboque("ABC1D23", "PR") +
                                                        notas::InfCpl("Pedido 1"))}) {
        const std::string proc = Autorizada(nota);
        const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(proc, false);
        // Stops here on a wrong length, since the check digit below is worked out over the whole
        // 44-digit key.
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_TRUE(ValidaAutenticidadeDV(chave, vm60, ""));
        EXPECT_TRUE(AssinaturaConfere(proc));
        EXPECT_EQ(ErrosDoEsquema(proc, "procNFe_v4.00.xsd"), "");
    }
}

TEST(DanfeDadosPrincipal, OneRowPerNoteInOrderWhateverProcessingInstructions) {
    const std::string lote = Autorizada(Nota("1")) + Autorizada(Nota("2")) + Autorizada(Nota("123"));
    // Created before the filling, so that whatever the filling registers and does not give back is
    // still counted as pending afterwards.
    TRegistrosXPath registros;
    auto d = Preenchido(lote);
    // The note number is padded with zeros to nine digits: 1 gives 000000001 and 123 gives
    // 000000123.
    EXPECT_EQ(Coluna(Dados(*d), "nNF"), (std::vector<std::string>{"000000001", "000000002", "000000123"}));
    EXPECT_EQ(registros.Pendentes(), 0);
    const auto chaves = Coluna(Dados(*d), "CodBarra");
    // Building the same note a second time yields the same key, which is what lets the expected
    // barcode come from a fresh fixture.
    EXPECT_EQ(chaves[2], TzebNFeXmlUtils::getIDNotaXPath(Autorizada(Nota("123")), false));

    // The same three notes, now with an XML declaration in front and a processing instruction
    // between the first two. Comparing whole rows shows that neither one adds, drops or shifts a
    // note.
    const std::string comInstrucoes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Autorizada(Nota("1")) +
                                      "<?zeb-print copias=\"2\"?>" + Autorizada(Nota("2")) + Autorizada(Nota("123"));
    EXPECT_EQ(Linhas(Dados(*Preenchido(comInstrucoes))), Linhas(Dados(*d)));
}

TEST(DanfeDadosPrincipal, MainRowFields) {
    // The exit date is one day after the issue date, so a swap of DtEmissao and DtSaida would
    // show.
    const std::string proc = Autorizada(Nota("123", {{"dhSaiEnt_B10", "2024-05-11T08:30:00-03:00"}}));
    auto d = Preenchido(proc, std::function<void(TzebNFeDanfeDados60&)>([](TzebNFeDanfeDados60& o) {
        o.SetImprimirDuplicata(true);
        o.SetImprimirFrenteVerso(fvVertical);
        o.SetConfigTextoRodapeEsq("Loja 1");
        o.SetEmailEmitente("fiscal@empresa.com.br");
    }));
    // Amounts come out with a decimal comma, and those the note does not give still print 0,00.
    // Switches are stored as 1 or 0: the instalment option set above gives 1, the two left alone
    // give 0. EmitEnd joins street and number as "RUA UM, 100", while EmitLogradouro keeps the
    // street alone. The stamps stay empty because neither option is set.
    const std::pair<const char*, const char*> campos[] = {
        {"nNF", "000000123"}, {"Serie", "1"}, {"NatOper", "VENDA"}, {"tpEmis", "1"}, {"cNF", "10203040"},
        {"DtEmissao", "10/05/2024"}, {"DtSaida", "11/05/2024"},
        {"FraseHomologacao", "AMBIENTE DE HOMOLOGAÇÃO"}, {"FraseContingencia", ""},
        {"imprimirDuplicata", "1"}, {"imprimirLocalRetiradaEntrega", "0"},
        {"ImprimirVlrTotalDanfeSimplific", "0"}, {"ImprimirFrenteVerso", "VERTICAL"},
        {"EmitNome", "EMPRESA TESTE LTDA"}, {"EmitCNPJ", "12345678000195"}, {"EmitEnd", "RUA UM, 100"},
        {"EmitLogradouro", "RUA UM"}, {"EmitMun", "SAO PAULO"}, {"EmitUF", "SP"}, {"EmitCep", "01001000"},
        {"EmitIE", "111222333444"}, {"EmitCRT", "3"},
        {"DestNome", "CLIENTE TESTE SA"}, {"DestCNPJ", "11222333000181"}, {"DestEnd", "AV BRASIL, 2000"},
        {"DestIndIE", "9"}, {"DestUF", "SP"},
        {"BaseCalcIcms", "40,00"}, {"ValorIcms", "7,20"}, {"ValorFCP", "0,80"}, {"BaseCalcIcmsSubs", "28,00"},
        {"ValorIcmsSubs", "1,44"}, {"ValorIPI", "2,00"}, {"ValorTotPIS", "0,66"}, {"ValorTotCOFINS", "3,04"},
        {"ValorTotProd", "40,00"}, {"ValorTotNota", "43,60"}, {"ValorTotTrib", "0,00"},
        {"ValorTotServ", "0,00"}, {"vISSRet", "0,00"}, {"vRetPIS", "0,00"}, {"vTroco", "0,00"},
        {"TraModFrete", "9"}, {"TraDescMod", "9-Sem Frete"}, {"ConfigTextoRodapeEsq", "Loja 1"}, {"ConfigTextoRodapeDir", ""},
        {"EmailEmitente", "fiscal@empresa.com.br"}, {"TarjaCancelada", ""}, {"TarjaDenegada", ""}};
    // A mismatch does not end the loop, so one run reports all the differing fields, each by its
    // name.
    for (const auto& [campo, valor] : campos) EXPECT_EQ(Valor(Dados(*d), campo), valor) << campo;
    EXPECT_EQ(Valor(Dados(*d), "CodBarra"), TzebNFeXmlUtils::getIDNotaXPath(proc, false));
}

TEST(DanfeDadosPrincipal, RecipientDocumentPhrasesAndChange) {
    // One case is a note, the state of the business rules and a single field of the main row to
    // look at.
    struct TCaso {
        const char* Nome;
        std::string Xml;
        bool Regras;
        const char* Campo;
        const char* Valor;
    };
    // The foreign identification is printed even though the same note also has a CNPJ. For the
    // phrase, the rules switch is decisive: with rules off the preview text appears even for tpAmb
    // 1, and with rules on tpAmb 1 leaves the phrase empty.
    const TCaso casos[] = {
        {"foreign id wins", Autorizada(notas::Exportacao() + TPassos{{"CNPJ_E02", "11222333000181"}}), true,
         "DestCNPJ", "AR30712345"},
        {"CPF only", Autorizada(Nota("1", notas::DestinatarioCPF("12345678909"))), true, "DestCNPJ", "12345678909"},
        {"preview phrase", Autorizada(Nota("1")), false, "FraseHomologacao", kPrevisao},
        {"production", Autorizada(Nota("1", {{"tpAmb_B24", "1"}})), true, "FraseHomologacao", ""},
        {"preview in production", Autorizada(Nota("1", {{"tpAmb_B24", "1"}})), false, "FraseHomologacao", kPrevisao},
        {"change vm60", Autorizada(notas::Modelo65SemDestinatario()), true, "vTroco", "5,00"},
    };
    for (const TCaso& c : casos) {
        auto d = Preenchido(c.Xml, std::function<void(TzebNFeDanfeDados60&)>(
                                       [&](TzebNFeDanfeDados60& o) { o.SetValidarRegrasNegocio(c.Regras); }));
        EXPECT_EQ(Valor(Dados(*d), c.Campo), c.Valor) << c.Nome;
    }
    // The same note through version 50a: the change of 5,00 that version 60 prints is left at 0,00
    // here.
    auto antes60 = Preenchido<TzebNFeDanfeDados50a>(Autorizada(notas::Modelo65SemDestinatario()));
    EXPECT_EQ(Valor(Dados(*antes60), "vTroco"), "0,00");
    // Without its rules every note of a batch is a preview.
    auto lote = Preenchido(Autorizada(Nota("1")) + Autorizada(Nota("2", {{"tpAmb_B24", "1"}})),
                           std::function<void(TzebNFeDanfeDados60&)>(
                               [](TzebNFeDanfeDados60& o) { o.SetValidarRegrasNegocio(false); }));
    // The second note is a production one, yet both rows carry the preview phrase, since the
    // switch belongs to the filling and not to the note.
    EXPECT_EQ(Coluna(Dados(*lote), "FraseHomologacao"), (std::vector<std::string>{kPrevisao, kPrevisao}));
}

TEST(DanfeDadosPrincipal, CarrierVehicleAndPlateFromTheComplementaryText) {
    // The trailer's plate and state land in the vehicle columns of the main row, as there are no
    // separate trailer columns there.
    auto reboque = Preenchido(Autorizada(Nota("1", notas::Reboque("ABC1D23", "PR"))));
    EXPECT_EQ(Valor(Dados(*reboque), "VeiPlaca"), "ABC1D23");
    EXPECT_EQ(Valor(Dados(*reboque), "VeiUF"), "PR");
    EXPECT_EQ(Valor(Dados(*reboque), "VeiCodigoANTT"), "87654321");

    // The carrier's state differs from the vehicle's, MG against SP, so TraUF and VeiUF cannot be
    // mixed up unnoticed. The ampersand in the name must reach the row as a plain character.
    const TPassos transportadora = {{"CNPJ_X04", "99888777000166"}, {"xNome_X06", "TRANSPORTES & CIA"},
                                    {"xMun_X09", "BELO HORIZONTE"}, {"UF_X10", "MG"}};
    auto veiculo = Preenchido(Autorizada(Nota("1", notas::Veiculo("XYZ9A88", "SP") + transportadora)));
    const std::pair<const char*, const char*> campos[] = {
        {"VeiPlaca", "XYZ9A88"}, {"VeiUF", "SP"}, {"TraUF", "MG"}, {"TraCNPJ", "99888777000166"},
        {"TraNome", "TRANSPORTES & CIA"}, {"TraMun", "BELO HORIZONTE"}, {"TraModFrete", "0"}};
    for (const auto& [campo, valor] : campos) EXPECT_EQ(Valor(Dados(*veiculo), campo), valor) << campo;

    // The plate is taken from a bracketed label in the complementary text. Its hyphen is dropped
    // and the state may follow after a space or a hyphen: "XYZ-9876 MG" gives XYZ9876 and MG,
    // "ABC-1234-SP" gives ABC1234 and SP. An unclosed bracket gives nothing, even with a stray
    // closing one earlier in the text, and so does a bracket with another label. A plate without a
    // state leaves VeiUF empty.
    const std::tuple<const char*, const char*, const char*> placas[] = {
        {"Entrega [Placa: XYZ-9876 MG] urgente", "XYZ9876", "MG"},
        {"[Placa Veiculo: ABC-1234-SP]", "ABC1234", "SP"},
        {"fim] antes de [Placa: AAA-1111 SP", "", ""},
        {"[Pedido: 123] sem placa", "", ""},
        {"[Placa: BRA2E19]", "BRA2E19", ""}};
    for (const auto& [texto, placa, uf] : placas) {
        // The note brings no plate of its own, as the cases expecting an empty column confirm, so
        // what is found here comes from the text.
        auto d = Preenchido(Autorizada(Nota("1", notas::InfCpl(texto))));
        EXPECT_EQ(Valor(Dados(*d), "VeiPlaca"), placa) << texto;
        EXPECT_EQ(Valor(Dados(*d), "VeiUF"), uf) << texto;
    }
}

TEST(DanfeDadosPrincipal, VolumesRowsAndTheirSums) {
    // The last two arguments are the net and the gross weight, in that order: 10.000 and 10.500
    // for the first volume, 2.000 and 2.250 for the second.
    const std::string dois = Autorizada(Nota("1", notas::Volume("1", "CAIXA", "10.000", "10.500") +
                                                      notas::Volume("2", "PALETE", "2.000", "2.250")));
    auto somados = Preenchido(dois, std::function<void(TzebNFeDanfeDados60&)>(
                                        [](TzebNFeDanfeDados60& o) { o.SetImprimirVolume(true); }));
    const TDataSet& vol = *somados->DataSourceVolume()->DataSet();
    // Both volume rows repeat the number of their note, because nNF is the field that links them
    // to the main row.
    EXPECT_EQ(Coluna(vol, "nNF"), (std::vector<std::string>{"000000001", "000000001"}));
    EXPECT_EQ(Coluna(vol, "VolPesoBruto"), (std::vector<std::string>{"10,500", "2,250"}));
    EXPECT_EQ(Coluna(vol, "VolEspecie"), (std::vector<std::string>{"CAIXA", "PALETE"}));
    // With the option on, the main row holds totals: 1 + 2 = 3 volumes, 10,500 + 2,250 = 12,750
    // gross and 10,000 + 2,000 = 12,000 net. Species, brand and numbering cannot be added, so a
    // fixed text sends the reader to the complementary information.
    const std::pair<const char*, const char*> soma[] = {
        {"VolQuantidade", "3"}, {"VolPesoBruto", "12,750"}, {"VolPesoLiquido", "12,000"},
        {"VolEspecie", "VER INF. COMP."}, {"VolMarca", "VER INF. COMP."}, {"VolNumeracao", "VER INF. COMP."}};
    for (const auto& [campo, valor] : soma) EXPECT_EQ(Valor(Dados(*somados), campo), valor) << campo;

    auto ultimo = Preenchido(dois);  // without the option the last volume shows
    EXPECT_EQ(Valor(Dados(*ultimo), "VolQuantidade"), "2");
    EXPECT_EQ(Valor(Dados(*ultimo), "VolEspecie"), "PALETE");
    EXPECT_EQ(Valor(Dados(*ultimo), "VolPesoBruto"), "2,250");

    auto meio = Preenchido(Autorizada(Nota("1", notas::Volume("1", "SACO", "0.200", "0.250") +
                                                    notas::Volume("1", "SACO", "0.200", "0.250"))),
                           std::function<void(TzebNFeDanfeDados60&)>(
                               [](TzebNFeDanfeDados60& o) { o.SetImprimirVolume(true); }));
    // A total below one prints without its leading zero: 0.250 + 0.250 gives ",500", and the net
    // 0.200 + 0.200 gives ",400". Single volumes are not summed, so this form belongs to the
    // totals.
    EXPECT_EQ(Valor(Dados(*meio), "VolPesoBruto"), ",500");
    EXPECT_EQ(Valor(Dados(*meio), "VolPesoLiquido"), ",400");

    auto nenhum = Preenchido(Autorizada(Nota("1")));
    // A note without volumes leaves the volume dataset empty and the quantity in the main row
    // blank, not zero.
    EXPECT_EQ(nenhum->DataSourceVolume()->DataSet()->StoredRecordCount(), 0);
    EXPECT_EQ(Valor(Dados(*nenhum), "VolQuantidade"), "");
}

TEST(DanfeDadosPrincipal, CancelledAndDeniedStamps) {
    const std::string proc = Autorizada(Nota("1"));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(proc, false);
    auto tarjas = [](TzebNFeDanfeDados60& o) {
        o.SetImprimirTarjaCancelada(true);
        o.SetImprimirTarjaDenegada(true);
    };
    // Held as a std::function of the exact type that Preenchido takes, so the same options can be
    // handed to several fillings.
    const std::function<void(TzebNFeDanfeDados60&)> comTarjas = tarjas;
    // The stamp needs two things at once: the option set and a cancellation event for this note's
    // key. The three checks after this one take away the event, then the option, and then give the
    // event another note's key; each leaves the column empty.
    EXPECT_EQ(Valor(Dados(*Preenchido(proc + EventoCancelamento(chave), comTarjas)), "TarjaCancelada"), "CANCELADA");
    EXPECT_EQ(Valor(Dados(*Preenchido(proc, comTarjas)), "TarjaCancelada"), "");
    EXPECT_EQ(Valor(Dados(*Preenchido(proc + EventoCancelamento(chave))), "TarjaCancelada"), "");
    EXPECT_EQ(Valor(Dados(*Preenchido(proc + EventoCancelamento(NFeKey(9)), comTarjas)), "TarjaCancelada"), "");

    // A mixed batch: only the denied note is stamped; a long reason reaches the row whole.
    const std::string motivo = "Uso Denegado: Irregularidade fiscal do destinatario &amp; " + std::string(200, 'x');
    // The reason is written with &amp; because it is pasted into XML, and must come back as a
    // plain ampersand. The denial is recognised by status 302, so the first note, authorised as
    // usual, keeps an empty stamp.
    auto misto = Preenchido(proc + Autorizada(Nota("2"), "302", motivo), comTarjas);
    const std::string esperado = "NFe SEM VALOR FISCAL\r\nUso Denegado: Irregularidade fiscal do destinatario & " +
                                 std::string(200, 'x');
    EXPECT_EQ(Coluna(Dados(*misto), "TarjaDenegada"), (std::vector<std::string>{"", esperado}));
    // Guards the case itself. The heading, the line break and the reason make 276 characters, more
    // than the 255 declared for the field, so a filling that cut values at the declared size would
    // be noticed. A shorter reason would make the check above prove less.
    EXPECT_GT(Length(esperado), 255);
}

// The entry checks: the version, the emission type and the input decide.
struct TEntrada {
    const char* Nome;
    // Gives a new object per case, so no options or rows carry over from one case to the next.
    std::function<std::unique_ptr<TzebNFeDanfeDados>()> Classe;
    // A function rather than a text, so the note is built and signed when its case runs, not while
    // the table is being set up.
    std::function<std::string()> Xml;
    bool Regras;
    const char* Falha;  // "" when the print is filled
};

// Turns a class into a table entry: the unique_ptr to T converts to one to the base, which lets a
// single table mix the versions.
template <class T>
std::function<std::unique_ptr<TzebNFeDanfeDados>()> Classe() {
    return [] { return std::make_unique<T>(); };
}

std::string SemAssinatura(const TPassos& aNota) {
    // Wraps the infNFe alone, with no Signature element after it, for the cases about unsigned
    // notes.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + GerarInfNFe(aNota, pl_009k) + "</NFe>";
}

TEST(DanfeDadosPrincipal, EntryChecksByVersionAndEmissionType) {
    const char* const kModo = "O Xml não é válido para impressão em modo Normal / SCAN";
    const char* const kNaoAutorizada = "Danfe não autorizada para Impressão.";
    // The inner function outlives this call, so it has to capture by value. What it copies are
    // pointers to string literals, which stay valid for the whole program.
    auto proc = [](const char* n, const char* cStat = "100", const char* nProt = "135240000000001") {
        return [=] { return Autorizada(Nota(n), cStat, "Motivo", nProt); };
    };
    // The capture copies the steps themselves. The arguments below are temporaries that are gone
    // by the time a case runs, so a capture by reference would dangle.
    auto assinada = [](const TPassos& p) { return [=] { return Assinada(p); }; };
    // Version 202 asks for a signature and no protocol. The later ones want an authorised note,
    // and one bad note refuses the whole batch, as in the cases for 30 and 40. Statuses 301 and
    // 302 are accepted along with 100. Emission types 2, 4 and 5 pass on the signature without a
    // protocol, while type 6 is refused without one and type 7 passes with one. Turning the rules
    // off lets through the unsigned note and the one without nfeProc.
    const TEntrada casos[] = {
        {"202 unsigned", Classe<TzebNFeDanfeDados202>(), [] { return SemAssinatura(Nota("1")); }, true,
         "A Nota não possui Assinatura"},
        {"202 unsigned, no rules", Classe<TzebNFeDanfeDados202>(), [] { return SemAssinatura(Nota("1")); }, false, ""},
        {"202 signed", Classe<TzebNFeDanfeDados202>(), proc("1"), true, ""},
        {"30 one without protocol", Classe<TzebNFeDanfeDados30>(),
         [] { return Autorizada(Nota("1")) + Assinada(Nota("2")); }, true, kModo},
        {"40 cStat 110", Classe<TzebNFeDanfeDados40>(),
         [] { return Autorizada(Nota("1")) + Autorizada(Nota("2"), "110"); }, true, kNaoAutorizada},
        {"60 no nProt", Classe<TzebNFeDanfeDados60>(), proc("1", "100", ""), true, "Número de Protocolo não encontrado."},
        {"60 301", Classe<TzebNFeDanfeDados60>(), proc("1", "301"), true, ""},
        {"50a 302", Classe<TzebNFeDanfeDados50a>(), proc("1", "302"), true, ""},
        {"30 signed without nfeProc", Classe<TzebNFeDanfeDados30>(), assinada(Nota("1")), true, kModo},
        {"60 without nfeProc, no rules", Classe<TzebNFeDanfeDados60>(), assinada(Nota("1")), false, ""},
        {"60 tpEmis 2", Classe<TzebNFeDanfeDados60>(), assinada(Nota("1", notas::Contingencia("2", "Sem rede"))), true, ""},
        {"60 tpEmis 4", Classe<TzebNFeDanfeDados60>(), assinada(Nota("1", notas::Contingencia("4", "Sem rede"))), true, ""},
        {"50 tpEmis 5", Classe<TzebNFeDanfeDados50>(), assinada(Nota("1", notas::Contingencia("5", "Sem rede"))), true, ""},
        {"60 tpEmis 6 without protocol", Classe<TzebNFeDanfeDados60>(),
         assinada(Nota("1", notas::Contingencia("6", "SEFAZ fora do ar"))), true, kModo},
        {"60 tpEmis 7 with protocol", Classe<TzebNFeDanfeDados60>(),
         [] { return Autorizada(Nota("1", notas::Contingencia("7", "SEFAZ fora do ar"))); }, true, ""},
    };
    // Declared outside the loop, so the directory exists for all the cases and its path can be
    // compared with the one the exception reports.
    TTempDir logs;
    for (const TEntrada& c : casos) {
        SCOPED_TRACE(c.Nome);
        auto d = c.Classe();
        d->SetValidarRegrasNegocio(c.Regras);
        d->SetDiretorioLogErro(logs.Path());
        d->SetXml(c.Xml());
        // Stands outside the try block, so the count can still be read after a refused filling has
        // thrown.
        TRegistrosXPath registros;
        try {
            d->PopulaDataSet();
            // Reached when nothing was thrown. If the case expected a refusal, this comparison
            // fails and shows the message that did not come.
            EXPECT_STREQ(c.Falha, "");
            EXPECT_GE(d->DataSets()[0]->StoredRecordCount(), 1);
        } catch (const zebNFeDanfe::EzebNFeReportException& e) {
            EXPECT_EQ(e.Message(), c.Falha);
            EXPECT_EQ(e.PathLog(), logs.Path());
            // A refusal comes before the first row is written, so the main dataset must still be
            // empty.
            EXPECT_EQ(d->DataSets()[0]->StoredRecordCount(), 0);
        }
        EXPECT_EQ(registros.Pendentes(), 0);
    }
    // The message of a missing emission type is the platform's conversion message.
    TzebNFeDanfeDados60 sem;
    // Written by hand because the fixtures supply an emission type. The ide group has just a
    // number, so tpEmis reads as an empty text and its conversion to an integer fails.
    sem.SetXml("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + NFeKey(1) +
               "\" versao=\"4.00\"><ide><nNF>1</nNF></ide></infNFe><Signature/></NFe>");
    try {
        sem.PopulaDataSet();
        ADD_FAILURE() << "filled without an emission type";
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), "'' is not a valid integer value");
    }
}

TEST(DanfeDadosPrincipal, BadInputRaisesAndLeavesNothingRegistered) {
    TTempDir dir;
    // The file really exists, so the refusal of the entity case cannot be put down to a missing
    // target.
    WriteFile(dir / "segredo.txt", "SEGREDO-DO-SERVIDOR");
    // The file name is joined straight to dir.Path(), which therefore has to end in a separator.
    const std::string entidade = "<!DOCTYPE NFe [<!ENTITY xxe SYSTEM \"file://" + dir.Path() +
                                 "segredo.txt\">]><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                 "<infNFe><emit><xNome>&xxe;</xNome></emit></infNFe></NFe>";
    // Three kinds of bad input: elements left open, a document type that declares an external
    // entity, and plain text that is not XML at all. All of them give the same message, with
    // nothing of the input in it.
    for (const std::string& xml : {std::string("<nfeProc><NFe>"), entidade, std::string("nota & texto")}) {
        TRegistrosXPath registros;
        TzebNFeDanfeDados60 d;
        d.SetXml(xml);
        try {
            d.PopulaDataSet();
            ADD_FAILURE() << "filled: " << xml;
        } catch (const EzebNFeExportarPreverDanfeException& e) {
            EXPECT_EQ(e.Message(), "XML para exportação do Danfe inválido.");
            // No log directory was set on this object, so the exception has no path to report,
            // unlike in the entry check cases.
            EXPECT_EQ(e.PathLog(), "");
        }
        EXPECT_EQ(d.DataSets()[0]->StoredRecordCount(), 0);
        EXPECT_EQ(registros.Pendentes(), 0);
    }

    // A malformed issue date stops the filling at that note; the rows before it stay.
    const std::string ruim = ReplaceAll(Autorizada(Nota("2")), "<dhEmi>2024-05-10T10:00:00-03:00</dhEmi>",
                                        "<dhEmi>10/05/2024 10:00</dhEmi>");
    TRegistrosXPath registros;
    TzebNFeDanfeDados60 d;
    // The good note goes first, to show that its row survives the failure of the second. Both pass
    // the entry checks; the date is converted later, while the rows are being filled.
    d.SetXml(Autorizada(Nota("1")) + ruim);
    // This also depends on the replacement above having found its text. Should the fixture's issue
    // date change, the second note would stay well formed and nothing would be thrown.
    EXPECT_THROW(d.PopulaDataSet(), EzebNFEConvertDateException);
    EXPECT_EQ(Coluna(*d.DataSource()->DataSet(), "nNF"), std::vector<std::string>{"000000001"});
    // Back in browse state, the dataset has no half-filled row open for the failed note, and the
    // same object can be filled again below.
    EXPECT_EQ(d.DataSource()->DataSet()->State(), dsBrowse);
    EXPECT_EQ(registros.Pendentes(), 0);
    // The next filling starts from empty datasets.
    d.SetXml(Autorizada(Nota("3")));
    d.PopulaDataSet();
    // One row, for note 3: the row left by the failed filling was cleared and not added to.
    EXPECT_EQ(Coluna(*d.DataSource()->DataSet(), "nNF"), std::vector<std::string>{"000000003"});
}

}  // namespace
}  // namespace zeb::test
