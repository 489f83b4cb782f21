#pragma once
// The source tables of the shipped dataset dictionaries (templates/NFeDataSets_v*.txt) and
// the generator that writes the XML dictionary of a table.
#include <string>
#include <vector>

namespace zeb::test {

struct TCampoTabela {
    std::string Nome;
    int Tamanho = 0;
    std::string Flags;  // a attribute, r required, x escaped, t empty tag, h hidden
    std::string Enum;   // allowed values, comma-separated; "" = any
    std::string Rec;    // TX2 positions, "record=position" comma-separated; "" = none
};

struct TGrupoTabela {
    std::string Nome;
    std::string Master;  // group whose current record the records link to; "" = none
    std::vector<TCampoTabela> Campos;  // "handle" and the link field included
};

struct TTabelaDicionario {
    std::vector<std::string> Cabecalho;  // the table's leading comment block
    std::vector<TGrupoTabela> Grupos;
    const TGrupoTabela* Grupo(const std::string& nome) const;
};

// Parses a source table; raises std::runtime_error naming the line of a malformed entry.
TTabelaDicionario LerTabelaDicionario(const std::string& texto);
// The field element of one entry ("<campo nome=... />").
std::string CampoDoDicionario(const TCampoTabela& aCampo);
// The link attributes of a group ("" when it has no master).
std::string LinkDoDicionario(const TGrupoTabela& aGrupo);
// The XML dictionary of the table.
std::string GerarDicionario(const TTabelaDicionario& tabela);

// The TX2 records that the table's positions make: a line per record, its id and the field
// at each position from 2 on, in the order the records first appear in the table.
std::string GerarDescricaoTX2(const TTabelaDicionario& tabela, const std::string& layout);
// The "record=position" keys of every field of an XML dictionary, in file order.
std::vector<std::string> ChavesRecDoDicionario(const std::string& xml);

// templates/NFeDataSets_v<layout>.txt and .xml of the repository ("2.00", "3.10").
std::string TabelaDoLayout(const std::string& layout);
std::string DicionarioDoLayout(const std::string& layout);
// templates/NFeDataSets_v<layout>_TX2.txt: the layout's TX2 records.
std::string DescricaoTX2DoLayout(const std::string& layout);
TTabelaDicionario CarregarTabelaDoLayout(const std::string& layout);

}  // namespace zeb::test
