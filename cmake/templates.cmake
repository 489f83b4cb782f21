# The converter's dataset dictionaries in the "Conversor" folder of each manual version's
# template folder, where the converter facade looks for them. Each is a copy of its single
# source in templates/ (only that source is committed), made when the project is configured
# and again whenever the source changes; the installed templates/ carries them as well.
#   vm40, vm50: layout 2.00    vm50a: layout 3.10    vm60: layout 4.00 and its export note
# Layouts 2.00 and 3.10 have no dictionary of their own for the export note: their
# "NFeDataSets_Exportacao.xml" is the layout's dictionary. Layout 1.10 (vm30) has none.
set(ZEB_DICIONARIOS_CONVERSOR
  "vm40|NFeDataSets_v2.00.xml|NFeDataSets_v2.00.xml"
  "vm50|NFeDataSets_v2.00.xml|NFeDataSets_v2.00.xml"
  "vm50a|NFeDataSets_v3.10.xml|NFeDataSets_v3.10.xml"
  "vm60|Conversor/NFeDataSets.xml|Conversor/NFeDataSets_Exportacao.xml")
foreach(entry IN LISTS ZEB_DICIONARIOS_CONVERSOR)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 versao)
  list(GET parts 1 normal)
  list(GET parts 2 exportacao)
  set(destino ${CMAKE_SOURCE_DIR}/templates/${versao}/Conversor)
  configure_file(${CMAKE_SOURCE_DIR}/templates/${normal} ${destino}/NFeDataSets.xml COPYONLY)
  configure_file(${CMAKE_SOURCE_DIR}/templates/${exportacao} ${destino}/NFeDataSets_Exportacao.xml COPYONLY)
endforeach()
# The block converter's dictionaries and test-note template (templates/Conversor/, where
# lkTXTDic reads them below the base directory's "Templates") in vm60 as well, where the main
# component's converter looks for its random test notes.
foreach(arquivo dicCabecalho.txt dicDetalhe.txt dicRodape.txt template.txt)
  configure_file(${CMAKE_SOURCE_DIR}/templates/Conversor/${arquivo} ${CMAKE_SOURCE_DIR}/templates/vm60/Conversor/${arquivo} COPYONLY)
endforeach()
