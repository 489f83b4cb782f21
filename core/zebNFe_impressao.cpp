// The DANFE front door of the main component: the print parameters composed from the print
// settings and the call's arguments, the model chosen by the kind of document, and the
// document handed to the print object.
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"

namespace zeb {

namespace {

// True is written as "-1" and false as "0". The stripe flags set in PreparaImpressao do not pass
// through here and use "1".
std::string Booleano(bool aValor) { return aValor ? "-1" : "0"; }

// Matched as a whole string, ignoring letter case. A declaration with other quotes or spacing does
// not match it and is left to ComRaiz.
const char kDeclaracaoUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The text wrapped in an element "root" of the NF-e namespace (its declarations dropped).
std::string ComRaiz(const std::string& aTexto) {
    // Several documents placed one after the other have no single root and could not be parsed as
    // one XML; the wrapper gives them one. Elements without an xmlns of their own inherit the NF-e
    // namespace from it.
    return "<root xmlns=\"" + std::string(kNFeNamespace) + "\">" + SemInstrucoesXml(aTexto) + "</root>";
}

// The four model keys: the configured name, its description and default in the table of
// lines, and the second description and fixed name for a key still empty.
struct TModeloDanfe {
    // The key is both the name written to the parameter list and the name PreparaImpressao reads
    // back, so a change of spelling has to be made in both places.
    const char* Chave;
    // A pointer to a getter, called on the settings object as (s.*m.Configurado)(). A getter
    // listed in the table has to keep exactly this signature.
    const std::string& (TDanfeSettings::*Configurado)();
    const char* Descricao;
    const char* Padrao;
    const char* DescricaoFixa;
    const char* Fixo;
};
const TModeloDanfe kModelos[] = {
    {"ModeloRetrato", &TDanfeSettings::GetModeloRetrato, "Modelo Retrato", "retrato.rtm", "modelo Retrato",
     "Retrato.rtm"},
    {"ModeloPaisagem", &TDanfeSettings::GetModeloPaisagem, "Modelo Paisagem", "paisagem.rtm", "modelo Paisagem",
     "Paisagem.rtm"},
    {"ModeloRetratoCancelamento", &TDanfeSettings::GetModeloRetratoCancelamento, "Modelo Cancelamento",
     "RetratoCanc.rtm", "ModeloRetratoCancelamento", "RetratoCanc.rtm"},
    {"ModeloDanfeXmlResumo", &TDanfeSettings::GetModeloDanfeXmlResumo, "Modelo Resumo", "resumo.rtm",
     "ModeloDanfeXmlResumo", "resumo.rtm"},
};

}  // namespace

// ---- the print parameters ---------------------------------------------------------------------

void TzebCustomNFe::ParametroImpressao(const std::string& aChave, const std::string& aValor) {
    // Sets the value by key, so a key already loaded is changed in place, whereas Add appends a
    // further line. Callers can therefore override a loaded setting whatever its position in the
    // list.
    FPrintSettings.SetValues(aChave, ValorDeParametro(aValor));
}

// Rebuilds the whole parameter list from the settings. It starts with Clear, so it has to run
// before any ParametroImpressao of the same operation; a value set earlier would be lost.
void TzebCustomNFe::LoadDanfeSettings(bool aCnpjDeTerceiro) {
    TDanfeSettings& s = DanfeSettings();
    FPrintSettings.Clear();
    auto linha = [&](const char* aChave, const std::string& aValor) {
        FPrintSettings.Add(std::string(aChave) + "=" + ValorDeParametro(aValor));
    };
    auto modelo = [&](const TModeloDanfe& m) {
        // The getter is picked from the table entry, so one lambda serves all the model keys. The
        // result may be empty, which the last loop of this method deals with.
        linha(m.Chave, ObterNomeCompletoArquivoDANFE(m.Descricao, (s.*m.Configurado)(), m.Padrao));
    };
    // The same text goes out under two keys, "Versao" and "VersaoManual"; keep them equal.
    const std::string versao = VersaoManualToStr(VersaoManual());
    linha("QtdeCopias", std::to_string(s.QtdeCopias()));
    linha("Versao", versao);
    for (const TModeloDanfe& m : kModelos) modelo(m);
    // When the note belongs to a third party's CNPJ the logo is left empty, so the configured
    // issuer's logo is not passed on for somebody else's document.
    linha("LogotipoEmitente", aCnpjDeTerceiro ? "" : s.LogotipoEmitente());
    linha("FraseContingencia", s.FraseContingencia());
    linha("FraseHomologacao", s.FraseHomologacao());
    linha("VersaoManual", versao);
    linha("LineDelimiter", s.LineDelimiter());
    linha("InfCplMaxCol", std::to_string(s.InfCplMaxCol()));
    linha("InfCplMaxRow", std::to_string(s.InfCplMaxRow()));
    linha("InfCplQuebrarLinhaAut", Booleano(s.InfCplQuebrarLinhaAut()));
    linha("ImprimirVolume", Booleano(s.ImprimirVolume()));
    linha("ImprimirDuplicata", Booleano(s.ImprimirDuplicata()));
    linha("MensagemPartilhaAutomatica", Booleano(s.MensagemPartilhaAutomatica()));
    linha("MensagemFCP", Booleano(s.MensagemFCP()));
    linha("ImprimirUnidadeTributada", Booleano(s.ImprimirUnidadeTributada()));
    linha("ModeloRTMCCe", s.ModeloRTMCCe());
    linha("ImprimirObsCont", Booleano(s.ImprimirObsCont()));
    linha("ImprimirFrenteVerso", s.GetImprimirFrenteVersoToStr());
    linha("ImprimirLocalRetiradaEntrega", Booleano(s.ImprimirLocalRetiradaEntrega()));
    linha("ConfigTextoRodapeEsq", s.ConfigTextoRodapeEsq());
    linha("ConfigTextoRodapeDir", s.ConfigTextoRodapeDir());
    linha("MensagemIcmsDesonerado", Booleano(s.MensagemIcmsDesonerado()));
    linha("EmailEmitente", s.EmailEmitente());
    linha("ImprimirVlrTotalDanfeSimplificado", Booleano(s.ImprimirVlrTotalDanfeSimplificado()));
    // Second pass, after every model key has its line: a key that reads back empty is looked up
    // again with the fixed name and no default. If "ModeloDanfeXmlResumo" came out empty, for
    // example, it is looked up as "resumo.rtm". The result can still be empty, which is why
    // PreparaImpressao checks the cancellation and summary models once more.
    for (const TModeloDanfe& m : kModelos)
        if (FPrintSettings.Values(m.Chave).empty())
            ParametroImpressao(m.Chave, ObterNomeCompletoArquivoDANFE(m.DescricaoFixa, m.Fixo, ""));
}

// Applies the caller's model and the rules of the simplified layout. It needs the document's text,
// not a file name, because it reads tpEmis from it, and it must follow LoadDanfeSettings, whose
// model lines it overrides.
void TzebCustomNFe::GetParametroArquivoModeloRTM(const std::string& aArquivoModelo, const std::string& aXml) {
    const std::string tpEmis = GetValueTag("tpEmis", aXml);
    // The model goes under both orientations, so the caller's choice holds whether the note is
    // printed in portrait or in landscape.
    if (!aArquivoModelo.empty()) {
        ParametroImpressao("ModeloRetrato", aArquivoModelo);
        ParametroImpressao("ModeloPaisagem", aArquivoModelo);
    }
    if (!DanfeSimplificado()) return;
    // With the simplified layout on, tpEmis has to be "1" or "3". Any other value, an empty one
    // included, stops the print, even when the caller named a model: a note with tpEmis "4" throws
    // here.
    if (tpEmis != "1" && tpEmis != "3")
        throw EzebNFeException("Uso do Modelo RTM Danfe Simplificado apenas para NFe em modo Normal ou Scan.",
                               DiretorioLogErro());
    // The caller's model takes precedence; the configured simplified model is used only when none
    // was given.
    if (aArquivoModelo.empty()) {
        ParametroImpressao("ModeloRetrato", DanfeSettings().ModeloDanfeSimplificado());
        ParametroImpressao("ModeloPaisagem", DanfeSettings().ModeloDanfeSimplificado());
    }
}

// An empty name leaves the "SalvarComo" key as it was instead of writing an empty value.
void TzebCustomNFe::GetParametroSalvarComo(const std::string& aArquivo) {
    if (!aArquivo.empty()) ParametroImpressao("SalvarComo", aArquivo);
}

// ---- the kind of document -------------------------------------------------------------------

bool TzebCustomNFe::isXMLCancelamento(const std::string& aXml) {
    // 110111 is the NF-e event code for a cancellation. The search is tied to the "evento"
    // element, and the text is wrapped first so that it has a single root.
    return GetGovUtils().GetValueTag("tpEvento", ComRaiz(aXml), "evento", 0) == "110111";
}

// Recognises a note and its cancellation event delivered together. The event code shows the
// cancellation, and xLgr, the street of an address, shows the note, since a cancellation event
// carries no address. An event alone has the code but no xLgr and gives false.
bool TzebCustomNFe::isXMLEnvioECancelamento(const std::string& aXml) {
    const std::string xml = ComRaiz(aXml);
    return GetGovUtils().GetValueTag("tpEvento", xml, "", 0) == "110111" &&
           !GetGovUtils().GetValueTag("xLgr", xml, "", 0).empty();
}

// A plain text search without parsing. The closing bracket is left out of the searched text so
// that attributes such as xmlns may follow the name.
bool TzebCustomNFe::isXmlResumo(const std::string& aXml) { return ContainsText(aXml, "<resNFe"); }

// Takes a note and its cancellation in one text, checks that both concern the same access key and
// returns the note's nfeProc part. It throws when they do not match.
std::string TzebCustomNFe::TratarXMLEnviCancelamento(const std::string& aXml) {
    // The declaration is removed before Trim, so that the blanks and line breaks around it go too.
    // One may stand before each of the joined documents, hence the replacement of all occurrences.
    const std::string xml = ComRaiz(Trim(StringReplace(aXml, kDeclaracaoUtf8, "", rfReplaceAll | rfIgnoreCase)));
    std::string nfeProc, chave;
    GetGovUtils().XPathSelectSingleNode(xml, ".//*[local-name()=\"nfeProc\"]", nfeProc, kNFeNamespaceDecl, false);
    GetGovUtils().XPathSelectSingleNode(
        xml, "//*[local-name()=\"evento\"]/*[local-name()=\"infEvento\"]/*[local-name()=\"chNFe\"]", chave,
        kNFeNamespaceDecl, true);
    // The event's key is looked for anywhere in the text of nfeProc. The empty key is tested first
    // because an empty text counts as contained in any other and would let unrelated documents
    // through. An nfeProc that was not found contains no key, so it fails as well.
    if (chave.empty() || !ContainsText(nfeProc, chave))
        throw zebNFeDanfe::EzebNFeReportException("Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e",
                                                  DiretorioLogErro());
    return nfeProc;
}

// ---- the steps of a print -------------------------------------------------------------------

std::string TzebCustomNFe::DocumentoImpressao(const std::string& aLoteNotas) {
    // A file is read here, so that its kind, emission type and status are read from its text
    // and not from its name.
    if (!TextoEhDocumento(aLoteNotas) && FileExists(aLoteNotas))
        return Escape(GetGovUtils().RemoveBOM(GetGovUtils().LoadFromFile(aLoteNotas)));
    // Reached with the text of a document, or with a value that is neither a document nor the name
    // of an existing file; both are passed on as received.
    return GetXmlEscapadoImpressao(aLoteNotas);
}

// Common preparation of the DANFE operations. The order matters: the settings are loaded first
// because that clears the list, then the model arguments are applied, then the kind of document
// may override them, and the parameters are handed over last. A parameter set by the caller
// afterwards reaches the print object only through EntregarParametros.
std::string TzebCustomNFe::PreparaImpressao(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                                            bool aCnpjDeTerceiro) {
    LoadDanfeSettings(aCnpjDeTerceiro);
    const std::string xml = DocumentoImpressao(aLoteNotas);
    GetParametroArquivoModeloRTM(aArquivoModelo, xml);
    TzebNFeDanfe& danfe = GetDanfeNFe();
    danfe.SetXML(xml);
    const std::string cStat = GetValueTag("cStat", xml);
    const std::string pastaDanfe = DiretorioTemplates() + "Danfe/";
    // The shipped model of the version's folder, whatever the letter case it is spelt in.
    auto modeloDaPasta = [&](const char* aNome) {
        // When the search finds nothing, the path is returned as composed, so the caller gets a
        // non-empty model name in either case.
        const std::string nome = pastaDanfe + aNome;
        const std::string achado = FindPathNoCase(nome);
        return achado.empty() ? nome : achado;
    };
    // This test has to come before isXMLCancelamento: a note joined with its cancellation
    // satisfies both, and would otherwise be printed with the cancellation model instead of as a
    // note with the cancelled stripe.
    if (isXMLEnvioECancelamento(xml)) {
        // Called for its check alone: it throws when the keys differ, so the stripe is never set
        // on a note by the cancellation of another. The print object keeps the full text given to
        // SetXML above.
        TratarXMLEnviCancelamento(xml);
        ParametroImpressao("ImprimirTarjaCancelada", "1");
    } else if (isXMLCancelamento(xml)) {
        // The first non-empty name wins: the caller's model, then the one loaded from the
        // settings, then the one in the version's folder. It is written to "ModeloRetrato", so the
        // cancellation is printed through the portrait key.
        std::string modelo = aArquivoModelo;
        if (modelo.empty()) modelo = FPrintSettings.Values("ModeloRetratoCancelamento");
        if (modelo.empty()) modelo = modeloDaPasta("RetratoCanc.rtm");
        ParametroImpressao("ModeloRetrato", modelo);
    } else if (cStat == "301" || cStat == "302") {
        ParametroImpressao("ImprimirTarjaDenegada", "1");
    } else if (isXmlResumo(xml)) {
        // The summary model replaces whatever GetParametroArquivoModeloRTM left under
        // "ModeloRetrato"; "ModeloPaisagem" is not touched.
        std::string modelo = FPrintSettings.Values("ModeloDanfeXmlResumo");
        if (modelo.empty()) modelo = modeloDaPasta("Resumo.rtm");
        ParametroImpressao("ModeloRetrato", modelo);
    }
    // Handed over after the branches, so that the stripe or model they set is included.
    danfe.SetParams(FPrintSettings.Text());
    return xml;
}

// Passes the list as text at the moment of the call. Each later change of FPrintSettings needs
// another call before the print object acts.
void TzebCustomNFe::EntregarParametros() { GetDanfeNFe().SetParams(FPrintSettings.Text()); }

// An empty name means that the target is asked for through the event. The answer may be empty too,
// and the exporting methods then return without exporting.
std::string TzebCustomNFe::AlvoExportacao(const std::string& aArquivo) {
    return aArquivo.empty() ? EscolherArquivoExportacao(OnEscolherArquivoExportacao) : aArquivo;
}

// ---- the front door ---------------------------------------------------------------------------

void TzebCustomNFe::ImprimirDanfe(const std::string&, const std::string& aLoteNotas,
                                  const std::string& aArquivoModelo, const std::string& aImpressora) {
    Operacao("ImprimirDanfe", [&] {
        PreparaImpressao(aLoteNotas, aArquivoModelo, false);
        // The printer is set after PreparaImpressao, which clears the list, and so needs the
        // second handover on the next line.
        ParametroImpressao("Impressora", aImpressora);
        EntregarParametros();
        GetDanfeNFe().Imprimir();
    });
}

void TzebCustomNFe::VisualizarDanfe(const std::string&, const std::string& aLoteNotas,
                                    const std::string& aArquivoModelo) {
    Operacao("VisualizarDanfe", [&] {
        PreparaImpressao(aLoteNotas, aArquivoModelo, false);
        // No further handover is needed, because nothing is added after PreparaImpressao has
        // passed the parameters.
        GetDanfeNFe().Visualizar();
    });
}

void TzebCustomNFe::EditarModeloDanfe(const std::string&, const std::string& aLoteNotas,
                                      const std::string& aArquivoModelo) {
    Operacao("EditarModeloDanfe", [&] {
        PreparaImpressao(aLoteNotas, aArquivoModelo, false);
        GetDanfeNFe().Editar();
    });
}

void TzebCustomNFe::ExportarDanfe(const std::string&, const std::string& aLoteNotas,
                                  const std::string& aArquivoModelo, int aFormato,
                                  const std::string& aExportarParaArquivo, bool aCnpjDeTerceiro) {
    Operacao("ExportarDanfe", [&] {
        // The target is settled before anything is prepared. With an empty target the document is
        // still prepared and its checks still run; only the export is skipped.
        const std::string alvo = AlvoExportacao(aExportarParaArquivo);
        PreparaImpressao(aLoteNotas, aArquivoModelo, aCnpjDeTerceiro);
        ParametroImpressao("FormatoExportacao", std::to_string(aFormato));
        if (alvo.empty()) return;
        GetParametroSalvarComo(alvo);
        EntregarParametros();
        GetDanfeNFe().Exportar();
    });
}

// The notes of a preview: accents removed, wrapped in "root".
std::string TzebCustomNFe::DocumentoPrevisao(const std::string& aLoteNotas) {
    // An empty input stays empty; wrapping it would produce a root element with nothing in it,
    // which no longer reads as empty.
    if (aLoteNotas.empty()) return "";
    return ComRaiz(GetGovUtils().DynamicRemoveAccents(aLoteNotas, CaracteresRemoverAcentos()));
}

void TzebCustomNFe::PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo) {
    Operacao("PreverDanfe", [&] {
        PreparaImpressao(DocumentoPrevisao(aLoteNotas), aArquivoModelo, false);
        // Add is enough here: PreparaImpressao has just rebuilt the list, and LoadDanfeSettings
        // writes no line with this key. The handover that follows is needed for it to take effect.
        FPrintSettings.Add("ValidarRegrasNegocio=0");
        EntregarParametros();
        GetDanfeNFe().Visualizar();
    });
}

void TzebCustomNFe::ExportarPreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                                        const std::string& aLocalNomeArquivo) {
    // The ping and the failure report are made here rather than through Operacao, because a
    // failure has to leave as EzebNFeExportarPreverDanfeException with its own message.
    SendTelemetryPing(NomeTelemetria("ExportarPreverDanfe").Ping);
    try {
        const std::string documento = DocumentoPrevisao(aLoteNotas);
        const std::string alvo = AlvoExportacao(aLocalNomeArquivo);
        PreparaImpressao(documento, aArquivoModelo, false);
        FPrintSettings.Add("ValidarRegrasNegocio=0");
        // The preview is a PDF whatever format an earlier export of the print object set.
        ParametroImpressao("FormatoExportacao", "1");
        // An empty target ends the call as a normal return, with no exception and no failure
        // report.
        if (alvo.empty()) return;
        GetParametroSalvarComo(alvo);
        EntregarParametros();
        GetDanfeNFe().Exportar();
    } catch (const std::exception& e) {
        // The original message is kept behind the prefix, and the same text goes to the telemetry
        // and to the caller.
        const std::string mensagem = "Falha ao Exportar o PDF de previsão: " + nfeops::MensagemDe(e);
        SendTelemetryException(NomeTelemetria("ExportarPreverDanfe").Falha, "EzebNFeExportarPreverDanfeException",
                               mensagem);
        throw EzebNFeExportarPreverDanfeException(mensagem, DiretorioLogErro());
    }
}

namespace {

// The export target of a listed file: its name with the last ".xml" (any case) turned into
// ".pdf", in the export folder. Listed files end in ".xml", so a target is never one of them
// and an export into the source folder writes over no source.
std::string AlvoDoArquivo(const std::string& aPasta, const std::string& aArquivo) {
    // "nota.XML", for example, has 8 characters; its last 4 match, the name is cut to "nota" and
    // becomes "nota.pdf". The folder of the source is dropped, so files of the same name from
    // different folders share one target.
    std::string nome = ExtractFileName(aArquivo);
    if (nome.size() >= 4 && SameText(nome.substr(nome.size() - 4), ".xml")) nome.resize(nome.size() - 4);
    return IncludeTrailingPathDelimiter(aPasta) + nome + ".pdf";
}

}  // namespace

void TzebCustomNFe::ImprimirDanfeXmlDiretorio(const std::string& aDiretorioXml, const std::string& aArquivoModelo,
                                              const std::string& aExportarArquivoPara,
                                              const std::string& aImpressora) {
    Operacao("ImprimirDanfeXmlDiretorio", [&] {
        // The settings are loaded once for the whole run; the loop starts each file from a copy of
        // them.
        LoadDanfeSettings(false);
        // A given export folder selects export to PDF; without one the notes go to the printer. A
        // folder that does not exist stops the run before any file is listed, unlike the errors of
        // a single file, which are caught inside the loop.
        const bool exportar = !aExportarArquivoPara.empty();
        if (!exportar)
            ParametroImpressao("Impressora", aImpressora);
        else if (!DirectoryExists(aExportarArquivoPara))
            throw EzebNFeException("Diretório inválido ou inexistente.", DiretorioLogErro());
        TStringList arquivos;
        PercorrerArquivos(IncludeTrailingPathDelimiter(aDiretorioXml), "*.xml", true, arquivos, DiretorioLogErro());
        // Taken after the printer is set and before the loop, so it holds what is common to all
        // files and nothing that belongs to one of them.
        const TStringList base = FPrintSettings;
        for (const std::string& arquivo : arquivos.Items()) {
            try {
                // Drops what the previous file left behind, such as its "SalvarComo" or a model
                // set for it, even when that file failed halfway.
                FPrintSettings = base;
                // A file may have been removed or renamed between the listing and its turn.
                if (!FileExists(arquivo))
                    throw EzebNFeException("Arquivo inválido ou inexistente.", DiretorioLogErro());
                const std::string texto = GetGovUtils().LoadFromFile(arquivo);
                if (exportar) {
                    ParametroImpressao("SalvarComo", AlvoDoArquivo(aExportarArquivoPara, arquivo));
                    ParametroImpressao("FormatoExportacao", "1");
                }
                const std::string xml = DocumentoImpressao(texto);
                GetParametroArquivoModeloRTM(aArquivoModelo, xml);
                // Needed for each file, since the list was reset and may carry a new target.
                EntregarParametros();
                GetDanfeNFe().SetXML(xml);
                if (exportar)
                    GetDanfeNFe().Exportar();
                else
                    GetDanfeNFe().Imprimir();
            } catch (const std::exception& e) {
                // Recorded in the exception log; the loop goes on.
                EzebNFeException("Arquivo %s com problema(s): %s", {arquivo, nfeops::MensagemDe(e)}, DiretorioLogErro());
            }
        }
    });
}

void TzebCustomNFe::EmailDanfe(const std::string&, const std::string&, const std::string&) {
    Obsoleto("EmailDanfe",
             "O método EmailDanfe está obsoleto. Utilize: EnviarNotaDestinatario ou EnviarNotaDestinatarioAnexos");
}

// Ends by throwing in every case, so nothing after a call to it runs. The ping and the failure
// report are sent first because the exception leaves the method.
void TzebCustomNFe::Obsoleto(const std::string& aMetodo, const std::string& aMensagem) {
    const TNomeTelemetria nome = NomeTelemetria(aMetodo);
    SendTelemetryPing(nome.Ping);
    SendTelemetryException(nome.Falha, "EzebNFeDeprecatedException", aMensagem);
    throw EzebNFeDeprecatedException(aMensagem, DiretorioLogErro());
}

// ---- EPEC and the obsolete methods of the main component ----------------------------------------

void TzebNFe::ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                           const std::string& aDataHoraEPEC, const std::string& aArquivoModelo,
                           const std::string& aImpressora) {
    Operacao("ImprimirEPEC", [&] {
        // The arguments are checked before the settings are loaded, so a rejected call leaves the
        // parameter list as it was.
        CheckParamsPrint(aProtEPEC, aDataHoraEPEC, aLoteNotas);
        LoadDanfeSettings(false);
        ParametroImpressao("Impressora", aImpressora);
        ParametroImpressao("ProtocoloEPEC", aProtEPEC);
        ParametroImpressao("DataHoraEPEC", aDataHoraEPEC);
        if (!aArquivoModelo.empty()) {
            ParametroImpressao("ModeloRetrato", aArquivoModelo);
            ParametroImpressao("ModeloPaisagem", aArquivoModelo);
        }
        EntregarParametros();
        // The document is set after the parameters and before Imprimir, which works on what the
        // print object then holds.
        GetDanfeNFe().SetXML(DocumentoImpressao(aLoteNotas));
        GetDanfeNFe().Imprimir();
    });
}

// Shared by preview and export of an EPEC. It only fills the parameter list: the caller still has
// to hand the parameters over and set the document before using the print object.
void TzebNFe::PreparaEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                          const std::string& aDataHoraEPEC, const std::string& aArquivoModelo) {
    CheckParamsPrint(aProtEPEC, aDataHoraEPEC, aLoteNotas);
    LoadDanfeSettings(false);
    // The document is resolved here just for its tpEmis; the callers resolve it again for SetXML.
    // With the simplified layout on, this call throws for a tpEmis other than "1" or "3".
    GetParametroArquivoModeloRTM(aArquivoModelo, DocumentoImpressao(aLoteNotas));
    ParametroImpressao("ProtocoloEPEC", aProtEPEC);
    ParametroImpressao("DataHoraEPEC", aDataHoraEPEC);
}

void TzebNFe::VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                             const std::string& aDataHoraEPEC, const std::string& aArquivoModelo) {
    Operacao("VisualizarEPEC", [&] {
        PreparaEPEC(aLoteNotas, aProtEPEC, aDataHoraEPEC, aArquivoModelo);
        EntregarParametros();
        GetDanfeNFe().SetXML(DocumentoImpressao(aLoteNotas));
        GetDanfeNFe().Visualizar();
    });
}

void TzebNFe::ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                           const std::string& aDataHoraEPEC, const std::string& aArquivoModelo, int aFormato,
                           const std::string& aExportarParaArquivo) {
    Operacao("ExportarEPEC", [&] {
        PreparaEPEC(aLoteNotas, aProtEPEC, aDataHoraEPEC, aArquivoModelo);
        ParametroImpressao("FormatoExportacao", std::to_string(aFormato));
        const std::string alvo = AlvoExportacao(aExportarParaArquivo);
        // With no target chosen, the method returns before the handover, so the print object
        // receives neither these parameters nor the document.
        if (alvo.empty()) return;
        GetParametroSalvarComo(alvo);
        EntregarParametros();
        GetDanfeNFe().SetXML(DocumentoImpressao(aLoteNotas));
        GetDanfeNFe().Exportar();
    });
}

void TzebNFe::VisualizarDanfeLog(const std::string&) {
    Obsoleto("VisualizarDanfeLog", "O método VisualizarDanfeLog está obsoleto.");
}

std::string TzebNFe::DownloadNFe(const std::string&, const std::string&) {
    Obsoleto("DownloadNFe", "O método DownloadNFe está obsoleto. Utilize: ConsultarDistribuicaoDFeChave");
    // Not reached, since Obsoleto throws; it is there for the declared return type.
    return "";
}

namespace {

// The DANFE PDF of the recipient's e-mail.
const bool kRegistrado = [] {
    NFeAnexos().ExportarDanfePdf = [](TzebNFe& aNFe, const std::string& aXml, const std::string& aArquivoPdf) {
        // The first argument is ignored by ExportarDanfe. Format 1 is the value the preview export
        // uses for PDF, the empty model keeps the configured ones, and false keeps the issuer's
        // logo. The PDF name should not be empty, or AlvoExportacao would ask for a target in the
        // middle of a mailing.
        aNFe.ExportarDanfe("0000", aXml, "", 1, aArquivoPdf, false);
    };
    return true;
}();

}  // namespace

}  // namespace zeb
