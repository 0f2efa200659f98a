# cmake -DSOURCE_DIR=... -DFOLDERS=a;b;... -P check_instances.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a folder other than the program's defines a process-wide
# instance of the engine's parts: the program makes the one engine and hands
# it on, so that its order of start and end is written in one place and each
# test can make its own. A process-wide instance that must stay is listed
# below with its reason.
set(parts "TPictureEngine|TDecodeScheduler|TPixelCache|TPixelUse|TThumbnailCache|TThumbnailStore|TDecodeMemory|TColourTransforms")
set(allowed
  # The formats the program reads: a constant table, the same for every engine.
  "picture/file_formats.cpp: TFileFormatsList::Instance"
)
set(problems "")
set(checked 0)
foreach(folder ${FOLDERS})
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source ${sources})
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    # A static of a part, a part defined at namespace scope, or an accessor
    # handing out one instance to everybody.
    file(STRINGS ${source} hits REGEX
      "static[ \t]+(${parts})[ \t&*]|^(${parts})[ \t&*]+[a-zA-Z_]+[ \t]*[;({]|[A-Za-z_]+::(Instance|Shared)\\(\\)[ \t]*{")
    foreach(hit ${hits})
      string(REGEX MATCH "[A-Za-z_]+::(Instance|Shared)" accessor "${hit}")
      if(accessor AND "${name}: ${accessor}" IN_LIST allowed)
        continue()
      endif()
      string(APPEND problems "${name}: ${hit}\n")
    endforeach()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(problems)
  message(FATAL_ERROR "Process-wide instances outside the program (make them the engine's, or list them with a reason):\n${problems}")
endif()
message(STATUS "${checked} sources define no process-wide engine part")
