# The i686 build of the test programs: GoogleTest needs std::mutex, which only
# the posix thread model of mingw-w64 provides. The release exe keeps the win32 model.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/i686-w64-mingw32.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
