// The production file rewritten by the strip's edits, with their history.
#include "studio/timeline_edit.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "common/output_file.h"
#include "compilers/production_compiler.h"
#include "studio/events.h"
#include "studio/sources.h"

namespace {

const std::string productionFile = "shaders/production.txt";

// The texts before each edit (undo) and after each undone one (redo), newest last, and what the studio wrote last:
// an edit made outside the studio since then ends the history, which would undo it.
std::vector<std::string> undoTexts, redoTexts;
std::string writtenText;

std::string path()
{
    return sourceRoot() + "/" + productionFile;
}

bool readProduction(std::string& text)
{
    std::ifstream in(path(), std::ios::binary);
    if(!in)
    {
        tellEvent(productionFile + ": cannot be read, so it is not edited");
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    if(!writtenText.empty() && text != writtenText)
    {
        if(!undoTexts.empty() || !redoTexts.empty())
            tellEvent(productionFile + ": changed outside the studio; the edits before it cannot be undone");
        undoTexts.clear();
        redoTexts.clear();
    }
    writtenText = text;
    return true;
}

// The text in place of the file once it compiles as the production: written beside it, compiled there, renamed over
// it. False, with the reason told, when it does not compile or cannot be written: the file stays as it was.
bool writeProduction(const std::string& text)
{
    OutputFile out(path());
    if(!out.ok() || !out.write(text.data(), text.size()) || !out.finish())
    {
        tellEvent(productionFile + ": the edit is not written: " + out.error());
        return false;
    }
    Production production;
    SourceProblem why;
    if(!compileProduction(out.temporaryPath(), production, why))
    {
        tellEvent(productionFile + (why.line > 0 ? ":" + std::to_string(why.line) : "") +
                  ": the edit is refused: " + why.message + " (the file stays as it was)");
        return false;
    }
    if(!out.commit())
    {
        tellEvent(productionFile + ": the edit is not written: " + out.error());
        return false;
    }
    writtenText = text;
    return true;
}

// Undo and redo: the file back to `texts`' newest, the text it holds now onto `other`.
void restore(std::vector<std::string>& texts, std::vector<std::string>& other, const char* what, const char* done)
{
    std::string text;
    if(!readProduction(text)) return;
    if(texts.empty()) return tellEvent(std::string("no edit of the timeline to ") + what);
    if(!writeProduction(texts.back())) return;
    texts.pop_back();
    other.push_back(text);
    tellEvent(productionFile + ": an edit of the timeline " + done);
}

} // namespace

void editTimeline(const TimelineEdit& edit, const std::string& what)
{
    const Production* production = productionInUse();
    std::string text, edited, why;
    if(!production || !readProduction(text)) return;
    if(!editProduction(text, edit, production->tempo.value, edited, why))
        return tellEvent(productionFile + ": " + why);
    if(edited == text || !writeProduction(edited)) return;
    undoTexts.push_back(text);
    redoTexts.clear();
    tellEvent(productionFile + ": " + what);
}

void undoEdit()
{
    restore(undoTexts, redoTexts, "undo", "undone");
}

void redoEdit()
{
    restore(redoTexts, undoTexts, "redo", "redone");
}

bool canUndoEdit()
{
    return !undoTexts.empty();
}

bool canRedoEdit()
{
    return !redoTexts.empty();
}
