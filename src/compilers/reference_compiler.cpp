// The reference GLSL compiler asked about one fragment shader.
#include "compilers/reference_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <cstdio>
#include <mutex>
#include <sstream>

namespace {

// The first error of glslang's log: "ERROR: STRING:LINE: 'TOKEN' : MESSAGE", or "ERROR: MESSAGE" when it names
// no place.
CompilerRefusal firstError(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    while(std::getline(lines, line))
    {
        if(line.rfind("ERROR: ", 0) != 0) continue;
        CompilerRefusal refusal;
        int string = 0, place = 0;
        if(std::sscanf(line.c_str(), "ERROR: %d:%d: %n", &string, &refusal.line, &place) == 2 && place > 0)
            line.erase(0, size_t(place));
        else
        {
            refusal.line = 0;
            line.erase(0, 7);
        }
        if(line.rfind("'' :", 0) == 0) line.erase(0, 4); // the token, when the error names none
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        refusal.message = line;
        return refusal;
    }
    return {0, log.empty() ? "refused without a message" : log};
}

} // namespace

bool referenceCompilerAccepts(const std::string& text, CompilerRefusal& refusal)
{
    // Once for the whole program: glslang keeps its built-in symbol tables from one shader to the next.
    static std::once_flag initialised;
    std::call_once(initialised, [] { glslang::InitializeProcess(); });
    glslang::TShader shader(EShLangFragment);
    const char* source = text.c_str();
    const int length = int(text.size());
    shader.setStringsWithLengths(&source, &length, 1);
    const int desktopDefaultVersion = 110;
    if(shader.parse(GetDefaultResources(), desktopDefaultVersion, false, EShMsgDefault)) return true;
    refusal = firstError(shader.getInfoLog());
    return false;
}
