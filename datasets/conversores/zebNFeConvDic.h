#pragma once
// The block text converter: a header block "C|", one detail block "D|" per item and a
// footer block "R|" written straight into infNFe XML through three dictionaries
// ("dicCabecalho.txt", "dicDetalhe.txt", "dicRodape.txt" in the "Conversor" folder of
// DiretorioTemplates). Line k of a block is described by line k of its dictionary (line 0
// stands for the block line); each entry of a dictionary line, "|" after each, says which
// element the field of the same place becomes. The nine ICMS variants of a detail have a
// dictionary line each (ICMS00, 10, 20, 30, 40, 51, 60, 70, 90, in that order), after which
// the line beginning with "PIS" describes the next data line.
//
// Values are escaped once; a value that becomes a tag must be an XML name. While writing,
// the parts of the access key are captured (the issuer's state and CNPJ only before the
// entry "dest"); each note, from its "C|" up to the next "C|" or the end, gets the Id and
// check digit of its own key at the places recorded for them. Every failure raises
// EzebNFeCheckTXT (or the key's EzebNFeCheckParams) and nothing is returned.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebGovUtils;

class TzebNFeConvDic {
public:
    TzebNFeConvDic();
    virtual ~TzebNFeConvDic();
    TzebNFeConvDic(const TzebNFeConvDic&) = delete;
    TzebNFeConvDic& operator=(const TzebNFeConvDic&) = delete;

    // The infNFe elements of the file Arquivo; Versao becomes their versao attribute.
    // aFlagEmit is not used: the issuer flag starts set for every note.
    std::string Converter(bool aFlagEmit, const std::string& Versao);
    // Qtde notes of "template.txt" of the state code UF and issuer CNPJ, each with its own
    // random number (distinct in one call, 1 to 9999998), joined without separator.
    std::string GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ,
                               const std::string& Versao);

    const std::string& DiretorioTemplates() const { return fDiretorioTemplates; }
    // Stores the folder with a final separator ("" stays "").
    void SetDiretorioTemplates(const std::string& value);
    const std::string& Arquivo() const { return fArquivo; }
    void SetArquivo(const std::string& value) { fArquivo = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }

protected:
    // The order of the blocks, given the previous and the current marker.
    void ValidaPonteiro(const std::string& aAnterior, const std::string& aAtual);
    void CarregaDicionario(const std::string& aPonteiro);
    // The data line holds as many "|" as its dictionary line (aPosicao from 0).
    void ValidaQtdeCamposLinha(const std::string& aLinha, int aPosicao);
    void CapturaValoresChave(const std::string& aCampo, const std::string& aValor);
    std::string GetTemplateCompletePath(const std::string& aArquivo);

private:
    // A place in the note being written where its key puts the Id or the check digit.
    struct TMarca {
        size_t Posicao;
        bool Id;
    };
    void LerArquivo();
    void AbrirNota(bool aPrimeira);
    void FecharNota(const std::string& aVersao);
    void EscreverLinha(const std::string& aLinha);
    void EscreverCampo(const std::string& aCampo, std::string aValor);
    // The tag "<" + aNome + ">", refused when aNome (without a leading "/") is no XML name.
    void EscreverTag(const std::string& aNome);
    // The first dictionary line beginning with "PIS".
    int PosicaoPIS();

    std::unique_ptr<TStringList> fDicCampo;
    bool fFlagEmit = true;
    std::string fDtEmissao, fUF, fCNPJ, fModelo, fSerie, fNRNota, fCodigo, fTpEmis;
    std::string fSxml;
    std::unique_ptr<TStringList> fTXT;
    std::string fDiretorioTemplates;
    std::string fArquivo;
    std::string fDiretorioLogErro;
    // The note being written, its marks, and the line being read (from 1, for messages).
    std::string fNota;
    std::vector<TMarca> fMarcas;
    int fLinha = 0;
    // The dictionaries read in the conversion, by marker.
    std::map<std::string, std::string> fDicionariosLidos;
    std::mt19937 fAleatorio;
};

}  // namespace zeb
