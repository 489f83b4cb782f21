// Schema validation, the request/answer log routine and the XML text helpers of the main
// component.
#include "core/zebNFEInterface.h"
#include "core/zebNFe.h"
#include "core/zebNFe_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The XML declarations that CheckParamsPrint drops before looking for the note.
const char* const kDeclaracoesXml[] = {"<?xml version=\"1.0\"?>",
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"};

// A log file name given by a caller must be a bare name in the log folder.
bool NomeSimples(const std::string& aNome) {
    // Both slash styles are refused on every platform, and so is an embedded NUL, at which C file
    // functions would cut the name short. An empty name passes here; Log tests for it separately.
    return aNome != "." && aNome != ".." && aNome.find_first_of("/\\") == std::string::npos &&
           aNome.find('\0') == std::string::npos;
}

}  // namespace

// Prefers the library's Message() and falls back to what() for standard exceptions.
std::string nfeops::MensagemDe(const std::exception& e) {
    if (auto* z = dynamic_cast<const Exception*>(&e)) return z->Message();
    return e.what();
}

using nfeops::MensagemDe;

// ---- schema validation ----------------------------------------------------------------------

std::string TzebCustomNFe::GetXSDFileName(const std::string& aComando) {
    const std::string esquemas = DiretorioEsquemas();
    const std::string mapping = esquemas + "Mapping.txt";
    if (!FileExists(mapping))
        throw EzebFileNotFoundException(
            "Arquivo %s utilizado na validação de esquema, não foi encontrado", {mapping},
            DiretorioLogErro());
    // The parsed mapping is kept between calls and replaced when the schema folder changes. The
    // path is compared with its delimiters fixed, so a different slash style does not count as a
    // new folder.
    if (!FMappingEsquemas || FMappingEsquemas->FileName() != FixPathDelimiters(mapping))
        FMappingEsquemas = std::make_unique<TIniFile>(mapping);
    // The empty default makes a missing command and a command with a blank value fail alike.
    const std::string xsd = FMappingEsquemas->ReadString("ValidarXML", aComando, "");
    if (xsd.empty())
        throw EzebCheckParams("Não foi encontrado mapeamento de XSD para o comando %s ",
                              {aComando}, DiretorioLogErro());
    return esquemas + xsd;
}

void TzebCustomNFe::ValidarXMLNFe(const std::string& aXML, const std::string& aComando) {
    // Declared outside the try block because the exception is raised after the handler has ended.
    std::string mensagem;
    try {
        TzebGovUtils& utils = GetGovUtils();
        // The text "schemaLocation" anywhere in the document selects validation against the whole
        // schema folder. Otherwise the command picks one XSD through GetXSDFileName, whose own
        // failures, such as a missing Mapping.txt, also surface as EzebSchemaValidationException.
        if (aXML.find("schemaLocation") != std::string::npos)
            utils.ValidateSchemaByDirectory(aXML, DiretorioEsquemas());
        else
            utils.ValidateSchema(aXML, GetURIEsquema(), GetXSDFileName(aComando));
        return;
    } catch (const std::exception& e) {
        mensagem = MensagemDe(e);
    }
    // The validator's error list is stored before the throw, so a caller that catches the
    // exception can still read the details.
    FErrosValidador.SetText(GetGovUtils().ValidatorErrors());
    throw EzebSchemaValidationException(mensagem, DiretorioLogErro());
}

std::string TzebCustomNFe::Escape(const std::string& aTexto) {
    return GetGovUtils().Escape(aTexto);
}

std::string TzebCustomNFe::GetXmlEscapadoImpressao(const std::string& aXmlOuArquivo) {
    // A path to an existing file is returned as it is, without reading or escaping the content.
    // Other input is taken as XML text and loses its byte order mark before being escaped.
    if (FileExists(aXmlOuArquivo)) return aXmlOuArquivo;
    return Escape(GetGovUtils().RemoveBOM(aXmlOuArquivo));
}

// ---- signed-document helpers ----------------------------------------------------------------

void TzebCustomNFe::RemoveEspacosAssinatura(std::string& aXML) {
    if (aXML.find("  ") == std::string::npos) return;  // no double blank to remove anywhere
    for (const char* tag : {"KeyInfo", "SignatureValue"}) {
        const std::string antigo = GetValueTag(tag, aXML);
        if (antigo.empty()) continue;
        std::string novo = antigo;
        // Blanks go in pairs and the search restarts from the beginning, so pairs that become
        // adjacent are found too. A run of four disappears; a run of three leaves one blank.
        for (size_t p; (p = novo.find("  ")) != std::string::npos;) novo.erase(p, 2);
        // The replacement searches the whole document for the old content instead of using the
        // tag's position, so other copies of the same text change as well.
        if (novo != antigo) aXML = StringReplace(aXML, antigo, novo, rfReplaceAll | rfIgnoreCase);
    }
}

void TzebCustomNFe::LimparXMLAssinado(std::string& aXML) {
    // The signature blanks are removed before the general cleaning, and both steps work on the
    // caller's string.
    RemoveEspacosAssinatura(aXML);
    aXML = TzebNFEInterface::LimparXML(aXML);
}

// Cuts the "det" items out of a note and leaves a "%s" marker where they stood, for a later
// formatting step. The result is empty when the note has no items or the query fails.
std::string TzebCustomNFe::DeleteNodeItemXML(const std::string& aXML) {
    TStringList itens;
    TzebGovUtils& utils = GetGovUtils();
    if (!utils.XPathSelectNodes(aXML, "//*[local-name()=\"det\"]", itens, kNFeNamespaceDecl,
                                false) ||
        itens.Count() == 0)
        return "";
    std::string xml = aXML;
    for (int i = 0; i < itens.Count(); ++i) {
        // A selected node can carry the namespace declaration that the source text holds only on
        // an outer element. It is dropped so that the item matches the original text.
        const std::string item =
            StringReplace(itens[i], " xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "", 0);
        // Without the replace-all flag one occurrence goes per pass, so two identical items are
        // removed by their own two passes.
        xml = StringReplace(xml, item, "", 0);
    }
    // The marker is placed only if "</dest>" and "<total>" have become neighbours; with another
    // element between them the text comes back without "%s".
    return StringReplace(xml, "</dest><total>", "</dest>%s<total>", 0);
}

void TzebCustomNFe::CheckParamsPrint(const std::string& aNumProtocolo,
                                     const std::string& aDataHora, const std::string& aXML) {
    if (aNumProtocolo.empty())
        throw EzebCheckParams("Número de Protocolo do EPEC não foi informado", DiretorioLogErro());
    if (aDataHora.empty())
        throw EzebCheckParams("Data Hora do EPEC não foi informado", DiretorioLogErro());
    if (aXML.empty())
        throw EzebCheckParams("O XML informado de EPEC está vazio", DiretorioLogErro());
    // The cleaning is done on a local copy; the caller's XML is only checked, not changed.
    std::string xml = ReplaceAll(aXML, "\r\n", "");
    for (const char* declaracao : kDeclaracoesXml) xml = StringReplace(xml, declaracao, "", rfReplaceAll | rfIgnoreCase);
    std::string no;
    bool achou = false;
    try {
        achou = GetGovUtils().XPathSelectSingleNode(xml, "//*[local-name()=\"infNFe\"]", no,
                                                    kNFeNamespaceDecl, false);
    } catch (const EServerError&) {
        // A server error while parsing counts as "not found", so malformed XML and XML without
        // infNFe give the caller the same parameter error.
        achou = false;
    }
    if (!achou) throw EzebCheckParams("O XML informado de EPEC é inválido", DiretorioLogErro());
}

std::string TzebCustomNFe::ObterNomeCompletoArquivoDANFE(const std::string& aDescricao,
                                                         const std::string& aArquivo,
                                                         const std::string& aArquivoAlternativo) {
    // An empty name is returned unchanged and raises nothing, and a path that already exists is
    // used without looking in the templates folder.
    if (aArquivo.empty() || FileExists(aArquivo)) return aArquivo;
    const std::string pasta = DiretorioTemplates() + "Danfe/";
    // The requested name is tried before the alternative, both under "Danfe/" in the templates
    // folder. If neither exists, the error quotes only the requested one.
    for (const std::string& nome : {aArquivo, aArquivoAlternativo}) {
        const std::string completo = FindPathNoCase(ExpandPath(pasta + nome));
        if (!completo.empty() && FileExists(completo)) return completo;
    }
    throw EzebNFeException("Arquivo de %s não encontrado: \"%s\"", {aDescricao, aArquivo},
                           DiretorioLogErro());
}

// ---- logs -----------------------------------------------------------------------------------

void TzebCustomNFe::Log(const std::string& aContent, const std::string& aSufix,
                        const std::string& aID, const std::string& aFileName) {
    const std::string nome =
        aFileName.empty() ? GetGovUtils().GetLogFileName(aSufix, aID) : aFileName;
    // The check covers generated names too, and runs even when nothing is saved to disk, because
    // the content event also receives the name.
    if (!NomeSimples(nome) || nome.empty())
        throw EzebLogException("Nome de arquivo de log inválido: %s", {nome}, DiretorioLogErro());
    if (FSalvarLogsEmDisco) {
        bool existe = false;
        const std::string pasta = ExpandPath(FDiretorioLog, &existe);
        // The folder is created only when both existence tests say it is absent. An empty path
        // fails first, before any attempt to create it.
        if (pasta.empty() || (!existe && !DirectoryExists(pasta) && !ForceDirectories(pasta)))
            throw EzebLogException("Diretório de log não pode ser criado ou está vazio: %s",
                                   {pasta}, DiretorioLogErro());
        TStringList linhas;
        linhas.SetText(aContent);
        const std::string arquivo = IncludeTrailingPathDelimiter(pasta) + nome;
        MoveFileAside(arquivo);  // no exchange is ever lost: an older log keeps a name of its own
        SaveStringToFile(arquivo, linhas.Text());
        // Raised once the file has been written, so the handler can open it. The content event
        // below fires whether or not disk logging is on, and receives the original text, not the
        // text rebuilt from the line list.
        DoOnLog(aSufix, aID, arquivo);
    }
    DoOnLogContent(aSufix, aID, nome, aContent);
}

void TzebCustomNFe::DoOnLog(const std::string& aNome, const std::string& aID,
                            const std::string& aFileName) {
    // Handlers are optional; calling an unset std::function would throw.
    if (OnLog) OnLog(aNome, aID, aFileName);
}

void TzebCustomNFe::DoOnLogContent(const std::string& aNome, const std::string& aID,
                                   const std::string& aFileName, const std::string& aContent) {
    if (OnLogContent) OnLogContent(aNome, aID, aFileName, aContent);
}

// ---- compressed documents, obsolete operations ----------------------------------------------

std::string TzebNFe::DescompactarXMLZip(const std::string& aXML) {
    // Sent before any work, so failed calls are counted as well.
    SendTelemetryPing("DescompactarXMLZip");
    std::string mensagem;
    try {
        // The server refuses data that inflates past its size cap.
        std::string xml = GetGovUtils().DecompressBase64Gz(Trim(aXML), true, "");
        if (!xml.empty()) return xml;
        // An empty result is treated as a failure and joins the exception path below, where both
        // get the same prefix, telemetry event and exception type.
        mensagem = "Verifique se o conteúdo informado é um xml compactado válido";
    } catch (const std::exception& e) {
        mensagem = MensagemDe(e);
    }
    mensagem = "Ocorreu um erro ao descompactar o XML: " + mensagem;
    SendTelemetryException("DescompactarXMLZip", "EzebNFeDescompactarXMLException", mensagem);
    throw EzebNFeDescompactarXMLException(mensagem, DiretorioLogErro());
}

void TzebNFe::ValidarLoteItem(const std::string& /*aNumLote*/,
                              const std::string& /*aLoteNotas*/) {
    // Neither argument is read; the call only passes on the method's name and the text naming its
    // replacements.
    nfeops::Obsoleto(
        *this, "ValidarLoteItem",
        "O método ValidarLoteItem está obsoleto. Utilize: ValidarLoteParaEnvio ou AuditarXml");
}

}  // namespace zeb
