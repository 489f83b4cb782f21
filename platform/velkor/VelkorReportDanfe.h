#pragma once
// The built-in DANFE layouts of the print data of one or more notes, in the blocks of the
// taxpayer manual: "DanfeRetrato" on A4 portrait (the receipt stub on top) and
// "DanfePaisagem" on A4 landscape (the stub along the left edge, the item table wider, with
// the manual's full set of columns). Each note is a page group with its own sheet
// numbering; its item rows flow over continuation pages under a repeated header. With
// duplex printing on ("ImprimirFrenteVerso" other than "DESABILITADO") each note starts on
// a front side: a blank back page follows a note of odd page count.
//
// The pieces below are drawn the same way by every DANFE layout, the simplified one
// (VelkorReportDanfeSimplificado.h) included.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/velkor/VelkorReportLayout.h"

namespace zeb::velkor {

inline constexpr char kLayoutDanfeRetrato[] = "DanfeRetrato";
inline constexpr char kLayoutDanfePaisagem[] = "DanfePaisagem";

std::unique_ptr<IReportLayout> CreateDanfeRetrato();
std::unique_ptr<IReportLayout> CreateDanfePaisagem();

namespace danfe {

extern const TTextStyle kHeading, kLabel, kCell;
inline constexpr double kCaption = 6;  // caption size of a field box

// A field of the note's "Dados" row.
using TValor = std::function<const std::string&(const char*)>;

// One captioned field box: the caption on top, the value under it.
void Campo(TPagePlan& plan, double x, double y, double w, double h, const std::string& rotulo,
           const std::string& valor, TTextAlign align = taLeft);
// A block title over rows of captioned fields ({caption, field, width fraction}), 22 points
// a row; returns the y below them.
struct TCampoBloco {
    const char* Rotulo;
    const char* Campo;
    double Fracao;
};
double Bloco(TPagePlan& plan, double x, double y, double w, const char* titulo,
             std::initializer_list<std::initializer_list<TCampoBloco>> linhas, const TValor& v);
// "0 - ENTRADA", "1 - SAÍDA" and the note's digit in its box at the right of that width.
void EntradaSaida(TPagePlan& plan, double x, double y, double w, const TValor& v);
// The access key's barcode over its captioned digits; returns the y below them.
double Chave(TPagePlan& plan, double x, double y, double w, const TValor& v);

std::string Grupos(const std::string& chave);  // digits in groups of four
std::string Numero(const std::string& n);      // "000001234" -> "000.001.234"
std::string DataHora(const std::string& t);    // "2024-05-10T10:00:05-03:00" -> "10/05/2024 10:00:05"
// The protocol shown: the EPEC one, else the authorisation's number and time.
std::string Protocolo(const TValor& v);

}  // namespace danfe

}  // namespace zeb::velkor
