# Writes the module-definition file of the import libraries from the DLL's own joblist.def.
#   cmake -DDEF=joblist.def -DOUT=joblist-imports.def -P decorated_def.cmake
# The DLL exports plain names ("InterpretJob = InterpretJob@28"), while a host compiled from the
# stdcall header refers to the decorated ones (_InterpretJob@28). The import libraries therefore
# carry the decorated names as symbols and import the plain names (dlltool/llvm-dlltool -k). An
# export whose name is not its decorated name without "@n" ("?DO_INT3@@YGXXZ" = DO_INT3@0) is
# listed under its own name, and its C name is tied to it with "==": GNU dlltool reads that as
# the name to import, llvm-dlltool as an alias of the import; either way DO_INT3@0 links and
# imports "?DO_INT3@@YGXXZ".
file(STRINGS "${DEF}" lines)
set(out "; Import names of joblist.dll for the stdcall declarations of joblist.h (generated from\n")
string(APPEND out "; joblist.def). Import libraries: dlltool -k -d THIS -l libjoblist.dll.a, or\n")
string(APPEND out "; llvm-dlltool -m i386 -k -d THIS -l joblist.lib.\n")
set(aliases "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\"?([^\" =]+)\"?[ \t]*=[ \t]*([^ \t@]+)@([0-9]+)[ \t]+@([0-9]+)[ \t]*$")
        set(export_name "${CMAKE_MATCH_1}")
        set(c_name "${CMAKE_MATCH_2}")
        set(bytes "${CMAKE_MATCH_3}")
        set(ordinal "${CMAKE_MATCH_4}")
        if(export_name STREQUAL c_name)
            string(APPEND out "    ${c_name}@${bytes} @${ordinal}\n")
        else()
            string(APPEND out "    \"${export_name}\" @${ordinal}\n")
            string(APPEND aliases "    ${c_name}@${bytes} == \"${export_name}\"\n")
        endif()
    elseif(line MATCHES "^[ \t]*(LIBRARY|EXPORTS)")
        string(APPEND out "${line}\n")
    elseif(NOT line MATCHES "^[ \t]*(;.*)?$")
        message(FATAL_ERROR "${DEF}: cannot read the export line \"${line}\"")
    endif()
endforeach()
file(WRITE "${OUT}.tmp" "${out}${aliases}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
