/*
 * Routes each conversion to the reader or converter that fits the layout, and registers the hooks
 * through which the main component creates this class. Each call builds a converter on the stack,
 * gives it its settings and then its input, and returns the result, so no converter outlives its
 * call. What the calls share is the two folders and one TzebGovUtils, which expands template
 * paths, reads record files and serves the XML loader.
 */
#include "datasets/conversores/zebNFeConverter.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFe.h"
#include "core/zebNFeException.h"
#include "datasets/conversores/zebNFeConvDic.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/conversores/zebNFeConvTXTDataSet.h"
#include "datasets/conversores/zebNFeConvXmlToDataset.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// The delimiters are adapted only for the existence test; LoadFromFile receives the name as the
// caller wrote it. An empty text skips the disk test and comes back empty.
std::string TextoOuArquivo(TzebGovUtils& aUtils, const std::string& aTexto) {
    const bool arquivo = !aTexto.empty() && FileExists(FixPathDelimiters(aTexto));
    return arquivo ? aUtils.LoadFromFile(aTexto) : aTexto;
}

TzebNFeConverter::TzebNFeConverter() { CoInitialize(); }

TzebNFeConverter::~TzebNFeConverter() {
    // Members are destroyed only after this body has run, so the utilities must be released by
    // hand here, while COM is still initialised.
    FUtils.reset();
    CoUninitialize();
}

// Created on first use and then kept until the destructor, so the returned reference may be lent
// to objects that live shorter than this converter.
TzebGovUtils& TzebNFeConverter::Utils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

void TzebNFeConverter::SetDiretorioTemplates(const std::string& aDir) {
    // GetTemplateCompletePath appends "Conversor/" directly, so it relies on the separator added
    // here: "dados" must be held as "dados/" to give "dados/Conversor/NFeDataSets.xml". An empty
    // folder gives the relative path "Conversor/NFeDataSets.xml".
    fDiretorioTemplates = aDir.empty() ? aDir : IncludeTrailingPathDelimiter(aDir);
}

std::string TzebNFeConverter::GetTemplateCompletePath(const std::string& aArquivo) {
    const std::string caminho = Utils().ExpandPath(fDiretorioTemplates + "Conversor/" + aArquivo);
    if (!FileExists(caminho))
        throw EzebTemplateNotFoundException("Arquivo de template do conversor não encontrado: %s",
                                            {caminho}, fDiretorioLogErro);
    return caminho;
}

std::string TzebNFeConverter::Dicionario(bool aExportacao) {
    return GetTemplateCompletePath(aExportacao ? "NFeDataSets_Exportacao.xml" : "NFeDataSets.xml");
}

std::string TzebNFeConverter::ConvertToXml(const std::string& aArqTxt, const std::string& Versao,
                                           TLayoutConvKind aLayotConv,
                                           TVersaoEsquema aVersaoEsquema, bool aExportacao) {
    // Every case returns, so the exception below is reached only by a value that is none of the
    // three layouts. Versao matters only to lkTXTDic, while the schema version and the export
    // switch matter only to the other two.
    switch (aLayotConv) {
    case lkTXTDataSet:
        return ConvertTXTDataSet(aArqTxt, aVersaoEsquema, aExportacao);
    case lkTXTRec:
        return ConvertRec(aArqTxt, aVersaoEsquema, aExportacao);
    case lkTXTDic: {
        TzebNFeConvDic conversor;
        conversor.SetDiretorioTemplates(DefaultDataPath("Templates/", "templates/"));
        conversor.SetDiretorioLogErro(fDiretorioLogErro);
        conversor.SetArquivo(aArqTxt);
        return conversor.Converter(false, Versao);
    }
    }
    throw EzebNFEConvertDateException("Layout de Conversão Inválido.", fDiretorioLogErro);
}

std::string TzebNFeConverter::ConvertTXTDataSet(const std::string& aArqTxt,
                                                TVersaoEsquema aVersaoEsquema, bool aExportacao) {
    const std::string dicionario = Dicionario(aExportacao);
    TzebNFeConvTXTDataSet conversor;
    conversor.SetVersaoEsquema(aVersaoEsquema);
    conversor.SetDiretorioLogErro(fDiretorioLogErro);
    conversor.SetXMLDicionario(dicionario);
    // The argument is passed on untouched; unlike ConvertRec, this path does not read a file
    // itself.
    conversor.SetTXT(aArqTxt);
    return conversor.Converter();
}

std::string TzebNFeConverter::ConvertRec(const std::string& aArqTxt, TVersaoEsquema aVersaoEsquema,
                                         bool aExportacao) {
    const std::string dicionario = Dicionario(aExportacao);
    TzebNFeRecToDs leitor;
    leitor.SetVersaoEsquema(aVersaoEsquema);
    leitor.SetDiretorioLogErro(fDiretorioLogErro);
    leitor.SetXMLDicionario(dicionario);
    leitor.SetTXT(TextoOuArquivo(Utils(), aArqTxt));
    // The reader raises on a value it could not store, so no note silently lacks one.
    return leitor.ConverterXML();
}

std::string TzebNFeConverter::GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ,
                                             const std::string& Versao) {
    TzebNFeConvDic conversor;
    // Random notes use the configured template folder, whereas the lkTXTDic branch of ConvertToXml
    // ignores it and takes DefaultDataPath.
    conversor.SetDiretorioTemplates(fDiretorioTemplates);
    conversor.SetDiretorioLogErro(fDiretorioLogErro);
    return conversor.GeraNFs_Random(Qtde, UF, CNPJ, Versao);
}

std::unique_ptr<TzebNFeDataSets> TzebNFeConverter::ConvertXmlToDataSet(
    const std::string& aXML, const std::string& /*Versao*/, TVersaoEsquema aVersaoEsquema,
    bool aExportacao) {
    // The loader only borrows the utilities, which outlive it because they belong to this object.
    // The document it returns is handed over by unique_ptr and survives the loader.
    TzebNFeConvXmlToDataset leitor(Utils());
    leitor.SetDiretorioLogErro(fDiretorioLogErro);
    leitor.SetVersaoEsquema(aVersaoEsquema);
    leitor.SetXmlDicionario(Dicionario(aExportacao));
    leitor.SetXml(aXML);
    return leitor.ConvertDataset();
}

namespace {

// The constant exists for its initialiser: running it during static initialisation fills the
// hooks, before anything asks for a converter through them.
const bool kRegistrado = [] {
    TzebNFeAnexos& anexos = NFeAnexos();
    anexos.CriarConversor = [](TzebNFe&) {
        // The deleter travels with the object, so the delete is compiled here, where the class is
        // complete.
        return TSlot<TzebNFeConverter>(new TzebNFeConverter(), [](TzebNFeConverter* c) { delete c; });
    };
    anexos.ConversorSetDiretorioTemplates = [](TzebNFeConverter& c, const std::string& dir) {
        c.SetDiretorioTemplates(dir);
    };
    return true;
}();

}  // namespace

}  // namespace zeb
