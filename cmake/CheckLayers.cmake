# cmake -DROOT=<tree> -P CheckLayers.cmake: fails, listing each offence, when
# a code folder includes a header of a folder above it or of a sibling.
# Folders, lowest first: host; base; platform; graphics; game and gui
# (siblings, neither sees the other); app; saver. Code folders never include
# tools, tests, fuzz or bench, and only host itself uses host/test, the
# test controls. Within a floor, families (its subfolders) follow the rules
# in `families` below: the files of the first families never include those
# of the second.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()

set(levels host 0 base 1 platform 2 graphics 3 game 4 gui 4 app 5 saver 6)
set(outside tools tests fuzz bench data)

# floor|families|families they never include|why
set(families
  "gui|core,command,dialog|controls,text,looks|the dialog machinery knows no particular control or look"
  "gui|looks|dialog|a look draws its control and never steers the dialog"
  "app|online|screens,looks|the online client knows no screen"
  "host|core|window,draw,sound,flash,files,system,shell|host/core/ is the bottom of the host"
  "host|files,sound|window,draw,flash,shell|files and sound know no window"
  "base|containers|text,data,math|base/containers/ is the bottom of base"
  "base|text,math|data|texts and numbers know no data file"
  "platform|core|window,sound,files,log,flash|platform/core/ is the bottom of the platform"
  "platform|files,sound,log|window,flash|files, sound and the logs know no window"
  "game|config|balls,field,curves,particles|the game's configuration knows no part of the game"
  "game|balls,curves,particles|field|the field is made of bubbles and particles, which know no field"
  "game|curves,particles|balls,config|particle effects know no bubble")

set(folders)
set(i 0)
list(LENGTH levels count)
while(i LESS count)
  list(GET levels ${i} folder)
  math(EXPR j "${i} + 1")
  list(GET levels ${j} level)
  set(level_${folder} ${level})
  list(APPEND folders ${folder})
  math(EXPR i "${i} + 2")
endwhile()

# family_rule(ROOT FILE PATH OUT): OUT gets the offence when FILE, in a family
# of its floor, includes PATH of a family the rules keep it from.
function(family_rule root file path out)
  file(RELATIVE_PATH from ${root} ${file})
  set(${out} "" PARENT_SCOPE)
  if(NOT from MATCHES "^([a-z_]+)/([a-z_]+)/" OR NOT path MATCHES "^([a-z_]+)/([a-z_]+)/")
    return()
  endif()
  string(REGEX REPLACE "^([a-z_]+)/([a-z_]+)/.*" "\\1;\\2" from_parts "${from}")
  string(REGEX REPLACE "^([a-z_]+)/([a-z_]+)/.*" "\\2" used_family "${path}")
  list(GET from_parts 0 floor)
  list(GET from_parts 1 family)
  foreach(rule IN LISTS families)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 rule_floor)
    list(GET parts 1 rule_from)
    list(GET parts 2 rule_to)
    list(GET parts 3 why)
    string(REPLACE "," ";" rule_from "${rule_from}")
    string(REPLACE "," ";" rule_to "${rule_to}")
    if(floor STREQUAL rule_floor AND family IN_LIST rule_from AND used_family IN_LIST rule_to)
      set(${out} "${floor}/${family}/ never includes ${floor}/${used_family}/: ${why}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(offences 0)
foreach(folder ${folders})
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" path "${line}")
      string(REGEX REPLACE "/.*" "" used "${path}")
      set(bad "")
      if(used IN_LIST outside)
        set(bad "a code folder includes ${used}/")
      elseif(DEFINED level_${used})
        if(level_${used} GREATER level_${folder})
          set(bad "${used}/ lies above ${folder}/")
        elseif(level_${used} EQUAL level_${folder} AND NOT used STREQUAL folder)
          set(bad "${used}/ and ${folder}/ are siblings")
        elseif(path MATCHES "^host/test/" AND NOT folder STREQUAL "host")
          set(bad "host/test/ is for the host and the tests")
        elseif(used STREQUAL folder)
          family_rule(${ROOT} ${file} ${path} bad)
        endif()
      endif()
      if(bad)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        message("${shown}: #include \"${path}\": ${bad}")
        math(EXPR offences "${offences} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) against the folder order")
endif()
message("includes follow the folder order")
