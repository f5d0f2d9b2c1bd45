// The song compiler: the song source text to the 59 x 59 texel song-data block the synthesizer reads
// (little-endian binary16 words) and the GLSL include with its counts, offsets, the constants it shares with
// the synthesizer and the list of the tracks' instruments and drums. Used by vantrel-songc and by every program
// that compiles a song while it runs.
#include "compilers/song_compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "compilers/binary16.h"
#include "core/audio_format.h"

namespace {

constexpr int blockBytes = 59 * 59 * 4; // the sequence texture: 59 x 59 RGBA8 texels
constexpr int maxSongWords = 6960;      // song data words the block may hold
constexpr int drumIndex = 82;           // instrument number that makes a track a drum track
constexpr int maxDrum = 26;             // highest drum number the synthesizer knows
constexpr int maxTracks = 32;           // tracks the synthesizer's plan has rows for
constexpr int64_t gridPerBeat = 64;     // note and module times lie on a 1/64-beat grid

// The synthesizer's frequency of a pitch (semitones above C1), and the highest it can play: below half the sample
// rate, since a higher one sounds folded back below it.
double frequencyOf(double pitch)
{
    return 32.7 * std::pow(2.0, pitch / 12);
}
constexpr double halfSampleRate = sampleRate / 2.0;
const int highestPitch = int(std::ceil(12 * std::log2(halfSampleRate / 32.7))) - 1;

// The demo ends, and every sound with it, once the song has played for the production's length: what starts later
// is never heard. That lies within the song's last beat, which a module may still fill.
struct SongEnd {
    double seconds, beats, lastBeatEnd;
    explicit SongEnd(const SongTiming& timing)
        : seconds(timing.lengthSeconds), beats(timing.lengthSeconds * timing.beatsPerMinute / 60),
          lastBeatEnd(std::ceil(beats))
    {}
    std::string text() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "the song ends at beat %.2f (%g s)", beats, seconds);
        return text;
    }
};

struct Track {
    int line;
    double instrument, gain, release, slide;
};

struct Module {
    int line;
    int track, pattern;
    double transpose, start, end;
};

struct Note {
    int line;
    double start, end, pitch, vel, pan, slide;
};

struct Pattern {
    int line;
    std::vector<Note> notes;
};

struct Song {
    explicit Song(const SongTiming& timing) : end(timing), beatsPerMinute(float(timing.beatsPerMinute)) {}
    SongEnd end;
    float beatsPerMinute; // as the synthesizer reads it
    std::vector<Track> tracks;
    std::vector<double> drumReleases;
    std::vector<Module> modules;
    std::vector<Pattern> patterns;
    int lastLine = 1;
};

// The first rejection found; the compiler stops there.
struct Failure {
    int line = 0;
    std::string what;
};

struct Rational {
    int64_t num, den;
    double value() const { return double(num) / double(den); }
    bool onGrid() const { return (num * gridPerBeat) % den == 0; }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(const std::string& s)
{
    if(s.empty() || s.size() > 12) return false;
    for(char c : s)
        if(!isDigit(c)) return false;
    return true;
}

bool exactHalf(double v)
{
    return storedAsBinary16(v) == v;
}

// Decimal with optional sign: "3", "-0.25", ".5", as an exact fraction.
bool parseDecimal(const std::string& token, bool allowSign, Rational& out)
{
    std::string s = token;
    int64_t sign = 1;
    if(allowSign && !s.empty() && (s[0] == '-' || s[0] == '+'))
    {
        if(s[0] == '-') sign = -1;
        s = s.substr(1);
    }
    const size_t dot = s.find('.');
    const std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    if(whole.empty() && frac.empty()) return false;
    if(!whole.empty() && !allDigits(whole)) return false;
    if(!frac.empty() && !allDigits(frac)) return false;
    if(dot != std::string::npos && frac.empty()) return false;
    if(whole.size() + frac.size() > 15) return false;
    int64_t den = 1;
    for(size_t i = 0; i < frac.size(); ++i) den *= 10;
    const int64_t num = (whole.empty() ? 0 : std::stoll(whole)) * den + (frac.empty() ? 0 : std::stoll(frac));
    out = {sign * num, den};
    return true;
}

// A time in beats: "1.875", "15/8" or "1+7/8"; never negative.
bool parseTime(const std::string& s, Rational& out)
{
    const size_t slash = s.find('/');
    if(slash == std::string::npos) return parseDecimal(s, false, out);
    const size_t plus = s.find('+');
    const std::string whole = plus == std::string::npos ? "" : s.substr(0, plus);
    const size_t numStart = plus == std::string::npos ? 0 : plus + 1;
    if(plus != std::string::npos && (plus > slash || !allDigits(whole))) return false;
    const std::string numText = s.substr(numStart, slash - numStart);
    const std::string denText = s.substr(slash + 1);
    if(!allDigits(numText) || !allDigits(denText)) return false;
    if(whole.size() > 6 || numText.size() > 6 || denText.size() > 6) return false;
    const int64_t den = std::stoll(denText);
    if(den == 0) return false;
    const int64_t w = whole.empty() ? 0 : std::stoll(whole);
    out = {w * den + std::stoll(numText), den};
    return true;
}

// Pitch: whole semitones above C1, or a note name such as C3, F#2, Bb4 (C1 = 0).
bool parsePitch(const std::string& s, double& out)
{
    if(s.empty()) return false;
    static const int letterSemitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if(s[0] >= 'A' && s[0] <= 'G')
    {
        int semis = letterSemitones[s[0] - 'A'];
        size_t i = 1;
        if(i < s.size() && (s[i] == '#' || s[i] == 'b')) semis += s[i++] == '#' ? 1 : -1;
        std::string octave = s.substr(i);
        const bool negative = !octave.empty() && octave[0] == '-';
        if(negative) octave = octave.substr(1);
        if(!allDigits(octave) || octave.size() > 3) return false;
        const int oct = (negative ? -1 : 1) * std::stoi(octave);
        out = double((oct - 1) * 12 + semis);
        return true;
    }
    std::string digits = s;
    const bool negative = digits[0] == '-';
    if(negative) digits = digits.substr(1);
    if(!allDigits(digits)) return false;
    out = (negative ? -1.0 : 1.0) * double(std::stoll(digits));
    return true;
}

std::string show(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Reads the song line by line. Values are kept as binary16 stores them, so every rule is checked on what the
// synthesizer will read.
class Parser {
public:
    explicit Parser(Song& song) : song_(song) {}

    // False on the first rejection, which failure() then holds.
    bool line(int number, const std::string& text)
    {
        line_ = number;
        // '#' starts a comment at the start of a field; inside a note name (F#2) it is a sharp
        size_t hash = 0;
        while((hash = text.find('#', hash)) != std::string::npos && hash > 0 && text[hash - 1] != ' ' &&
              text[hash - 1] != '\t')
            ++hash;
        std::istringstream in(text.substr(0, hash));
        tokens_.clear();
        for(std::string t; in >> t;) tokens_.push_back(t);
        pos_ = 0;
        if(tokens_.empty()) return true;
        const std::string kind = tokens_[pos_++];
        if(kind == "track") return track();
        if(kind == "drumrelease") return drumRelease();
        if(kind == "module") return module();
        if(kind == "pattern") return pattern();
        if(kind == "note") return note();
        return fail("unknown entry '" + kind + "'");
    }

    const Failure& failure() const { return failure_; }

private:
    Song& song_;
    Failure failure_;
    int line_ = 0;
    std::vector<std::string> tokens_;
    size_t pos_ = 0;
    std::string currentKind_;
    std::vector<std::string> finishedKinds_;

    bool fail(const std::string& what)
    {
        failure_ = {line_, what};
        return false;
    }

    // Each kind of entry forms one block; notes belong to the pattern block.
    bool enterBlock(const std::string& kind)
    {
        const std::string block = kind == "note" ? "pattern" : kind;
        if(block == currentKind_) return true;
        for(const auto& k : finishedKinds_)
            if(k == block) return fail("'" + block + "' entries must form one block");
        if(!currentKind_.empty()) finishedKinds_.push_back(currentKind_);
        currentKind_ = block;
        return true;
    }

    bool more() const { return pos_ < tokens_.size(); }

    bool next(std::string& out, const std::string& what)
    {
        if(!more()) return fail("missing " + what);
        out = tokens_[pos_++];
        return true;
    }

    bool keyword(const std::string& word)
    {
        std::string t;
        if(!next(t, "'" + word + "'")) return false;
        if(t != word) return fail("expected '" + word + "', found '" + t + "'");
        return true;
    }

    bool end()
    {
        if(more()) return fail("unexpected '" + tokens_[pos_] + "'");
        return true;
    }

    // A value stored as a whole number: a non-negative integer that binary16 holds exactly.
    bool whole(int64_t& out, const std::string& what)
    {
        std::string t;
        if(!next(t, what)) return false;
        if(!allDigits(t)) return fail(what + " must be a whole number, found '" + t + "'");
        out = std::stoll(t);
        if(!exactHalf(double(out))) return fail(what + " " + t + " is not exact in binary16");
        return true;
    }

    // A stored value, the nearest binary16 of the one written.
    bool stored(double written, double& out, const std::string& what, const std::string& text)
    {
        out = storedAsBinary16(written);
        if(!std::isfinite(out)) return fail(what + " " + text + " does not fit binary16");
        return true;
    }

    bool number(double& out, const std::string& what)
    {
        std::string t;
        Rational r;
        if(!next(t, what)) return false;
        if(!parseDecimal(t, true, r)) return fail(what + " must be a number, found '" + t + "'");
        return stored(r.value(), out, what, t);
    }

    // The next token as a time in beats, kept as written (`t`) and exact (`r`).
    bool time(std::string& t, Rational& r, const std::string& what)
    {
        if(!next(t, what)) return false;
        if(!parseTime(t, r)) return fail(what + " must be a time in beats, found '" + t + "'");
        return true;
    }

    bool duration(double& out, const std::string& what)
    {
        std::string t;
        Rational r;
        return time(t, r, what) && stored(r.value(), out, what, t);
    }

    // A module or note time: on the 1/64-beat grid and stored exactly, so that no rounding moves it.
    bool gridTime(double& out, const std::string& what)
    {
        std::string t;
        Rational r;
        if(!time(t, r, what)) return false;
        if(!r.onGrid()) return fail(what + " " + t + " is off the 1/64-beat grid");
        if(!stored(r.value(), out, what, t)) return false;
        if(out != r.value())
            return fail(what + " " + t + " is not exact in binary16 (it would be stored as " + show(out) + ")");
        return true;
    }

    bool index(size_t expected, const std::string& what)
    {
        int64_t i = 0;
        if(!whole(i, what + " number")) return false;
        if(i != int64_t(expected))
            return fail(what + " " + std::to_string(i) + " out of order, expected " + std::to_string(expected));
        return true;
    }

    bool track()
    {
        Track t{line_, 0, 0, 0, 0};
        int64_t instrument = 0;
        if(!enterBlock("track") || !index(song_.tracks.size(), "track") || !keyword("instrument") ||
           !whole(instrument, "instrument"))
            return false;
        if(instrument > drumIndex)
            return fail("instrument " + std::to_string(instrument) + " out of range 0.." + std::to_string(drumIndex));
        t.instrument = double(instrument);
        if(!keyword("gain") || !number(t.gain, "gain") || !keyword("release") || !duration(t.release, "release") ||
           !keyword("slide") || !duration(t.slide, "slide") || !end())
            return false;
        song_.tracks.push_back(t);
        return true;
    }

    bool drumRelease()
    {
        double beats = 0;
        if(!enterBlock("drumrelease") || !index(song_.drumReleases.size(), "drum") ||
           !duration(beats, "drum release") || !end())
            return false;
        song_.drumReleases.push_back(beats);
        return true;
    }

    bool module()
    {
        Module m{line_, 0, 0, 0, 0, 0};
        int64_t track = 0, pattern = 0;
        if(!enterBlock("module") || !whole(track, "track number") || !whole(pattern, "pattern number") ||
           !number(m.transpose, "transpose") || !gridTime(m.start, "module start") ||
           !gridTime(m.end, "module end") || !end())
            return false;
        m.track = int(track);
        m.pattern = int(pattern);
        if(m.end <= m.start) return fail("module ends at " + show(m.end) + ", not after its start " + show(m.start));
        song_.modules.push_back(m);
        return true;
    }

    bool pattern()
    {
        if(!enterBlock("pattern") || !index(song_.patterns.size(), "pattern") || !end()) return false;
        song_.patterns.push_back(Pattern{line_, {}});
        return true;
    }

    bool note()
    {
        if(currentKind_ != "pattern" || song_.patterns.empty()) return fail("note outside a pattern");
        Note n{line_, 0, 0, 0, 0, 0, 0};
        std::string p;
        if(!gridTime(n.start, "note start") || !gridTime(n.end, "note end") || !next(p, "pitch")) return false;
        if(!parsePitch(p, n.pitch)) return fail("pitch must be whole semitones or a note name, found '" + p + "'");
        if(!exactHalf(n.pitch)) return fail("pitch " + p + " is not exact in binary16");
        if(!number(n.vel, "velocity")) return false;
        if(n.vel < 0 || n.vel > 1) return fail("velocity " + show(n.vel) + " outside 0..1");
        bool havePan = false, haveSlide = false;
        while(more())
        {
            const std::string key = tokens_[pos_++];
            if(key == "pan" && !havePan)
            {
                havePan = true;
                if(!number(n.pan, "pan")) return false;
                if(n.pan < -1 || n.pan > 1) return fail("pan " + show(n.pan) + " outside -1..1");
            }
            else if(key == "slide" && !haveSlide)
            {
                haveSlide = true;
                if(!number(n.slide, "slide")) return false;
            }
            else
                return fail("unexpected '" + key + "'");
        }
        if(n.end <= n.start) return fail("note ends at " + show(n.end) + ", not after its start " + show(n.start));
        song_.patterns.back().notes.push_back(n);
        return true;
    }
};

// Checks that need the whole song. Each names the line of the fault: an entry that breaks a rule of its own is
// named before an order it upsets, and of two entries out of order the one out of place.
bool fail(Failure& failure, int line, const std::string& what)
{
    failure = {line, what};
    return false;
}

std::string lineText(int line)
{
    return "line " + std::to_string(line);
}

// Of two neighbouring entries out of order (entry i sorts before entry i - 1), the one out of place: i - 1 when
// the order holds without it but not without entry i, else i, where the order breaks.
template <class Entry, class Before>
size_t misplaced(const std::vector<Entry>& entries, size_t i, Before before)
{
    const bool inOrderWithoutPrevious = i < 2 || !before(entries[i], entries[i - 2]);
    const bool inOrderWithoutThis = i + 1 == entries.size() || !before(entries[i + 1], entries[i - 1]);
    return inOrderWithoutPrevious && !inOrderWithoutThis ? i - 1 : i;
}

bool checkNoteOrder(const Song& song, Failure& failure)
{
    const auto before = [](const Note& a, const Note& b) { return a.start < b.start; };
    for(size_t p = 0; p < song.patterns.size(); ++p)
    {
        const std::vector<Note>& notes = song.patterns[p].notes;
        for(size_t i = 1; i < notes.size(); ++i)
            if(before(notes[i], notes[i - 1]))
                return fail(failure, notes[misplaced(notes, i, before)].line,
                            "notes of pattern " + std::to_string(p) + " not ordered by start: " +
                                show(notes[i - 1].start) + " on " + lineText(notes[i - 1].line) + ", then " +
                                show(notes[i].start) + " on " + lineText(notes[i].line));
    }
    return true;
}

// A module's own rules: the track and the pattern it names exist, a drum track plays it untransposed, and it lies
// within the song.
bool checkModule(const Song& song, const Module& m, Failure& failure)
{
    if(m.track >= int(song.tracks.size()))
        return fail(failure, m.line,
                    "track " + std::to_string(m.track) + " out of range 0.." +
                        std::to_string(song.tracks.size() - 1));
    if(m.pattern >= int(song.patterns.size()))
        return fail(failure, m.line,
                    "pattern " + std::to_string(m.pattern) + " out of range 0.." +
                        std::to_string(song.patterns.size() - 1));
    if(song.tracks[m.track].instrument == drumIndex && m.transpose != 0)
        return fail(failure, m.line,
                    "transpose " + show(m.transpose) + " on drum track " + std::to_string(m.track) +
                        ", which plays its drum numbers untransposed");
    if(m.start >= song.end.beats)
        return fail(failure, m.line,
                    "module starts at beat " + show(m.start) + ", not before " + song.end.text() +
                        ": it is never heard");
    if(m.end > song.end.lastBeatEnd)
        return fail(failure, m.line,
                    "module ends at beat " + show(m.end) + ", past " + show(song.end.lastBeatEnd) +
                        ", the end of the song's last beat (the song ends at " + show(song.end.seconds) + " s)");
    return true;
}

// The modules of a track come together, the tracks in order, and each track's modules by start; every track has
// one.
bool checkModuleOrder(const Song& song, Failure& failure)
{
    const std::vector<Module>& modules = song.modules;
    const auto before = [](const Module& a, const Module& b) {
        return a.track < b.track || (a.track == b.track && a.start < b.start);
    };
    for(size_t i = 1; i < modules.size(); ++i)
    {
        const Module &a = modules[i - 1], &b = modules[i];
        if(!before(b, a)) continue;
        const int line = modules[misplaced(modules, i, before)].line;
        if(a.track == b.track)
            return fail(failure, line,
                        "modules of track " + std::to_string(a.track) + " not ordered by start: " + show(a.start) +
                            " on " + lineText(a.line) + ", then " + show(b.start) + " on " + lineText(b.line));
        const bool split =
            std::any_of(modules.begin(), modules.begin() + i, [&](const Module& m) { return m.track == b.track; });
        return fail(failure, line,
                    "module of track " + std::to_string(a.track) + " on " + lineText(a.line) + ", then of track " +
                        std::to_string(b.track) + " on " + lineText(b.line) + ": " +
                        (split ? "the modules of track " + std::to_string(b.track) + " are not consecutive"
                               : std::string("tracks out of order")));
    }
    std::vector<bool> hasModule(song.tracks.size(), false);
    for(const Module& m : modules) hasModule[m.track] = true;
    for(size_t t = 0; t < song.tracks.size(); ++t)
        if(!hasModule[t]) return fail(failure, song.tracks[t].line, "track " + std::to_string(t) + " has no module");
    return true;
}

// The frequency a synthesizer note reaches: its pitch's, or, where a slide begins, 1 + .999 ln(2)/12 times the
// slide's semitones times that (the slide's factor, a parabola back to 1). The synthesizer slides a note only
// on a track with a slide time.
double peakFrequency(double pitch, const Note& n, double slideTime)
{
    const double f = frequencyOf(pitch);
    if(std::fabs(n.slide) <= 1e-3 || slideTime <= 0) return f;
    return f * std::max(1.0, std::fabs(1 + .999 * n.slide * std::log(2.0) / 12));
}

// A note of a synthesizer track sounds below half the sample rate: it is the pitch's fault, or the module's when
// only its transposition takes the note there.
bool checkFrequency(const Note& n, const Module& m, double slideTime, Failure& failure)
{
    const double pitch = n.pitch + m.transpose, f = peakFrequency(pitch, n, slideTime);
    if(f < halfSampleRate) return true;
    const bool slides = f != frequencyOf(pitch);
    const std::string slide = slides ? " with its slide of " + show(n.slide) + " semitones" : "";
    char sounds[64];
    std::snprintf(sounds, sizeof sounds, " sounds at %s%.6g Hz", slides ? "up to " : "", f);
    const std::string limit = ", not below half the sample rate, " + show(halfSampleRate) + " Hz" +
                              (slides ? "" : " (the highest pitch is " + std::to_string(highestPitch) + ")");
    if(m.transpose > 0 && peakFrequency(n.pitch, n, slideTime) < halfSampleRate)
        return fail(failure, m.line,
                    "transpose " + show(m.transpose) + " puts the note of " + lineText(n.line) + " (pitch " +
                        show(n.pitch) + ") at pitch " + show(pitch) + ", which" + (slides ? "," + slide + "," : "") +
                        sounds + limit);
    const std::string transposed =
        m.transpose == 0 ? "" : " transposed by " + show(m.transpose) + " in the module of " + lineText(m.line);
    return fail(failure, n.line, "pitch " + show(n.pitch) + transposed + slide + sounds + limit);
}

// The notes as each module plays them: drum numbers the synthesizer knows, frequencies it can sound, and none
// after the end of the song.
bool checkPlayedNotes(const Song& song, Failure& failure)
{
    // A drum reads its release from the table, or the zero word right after it.
    const int lastDrum = std::min<int>(maxDrum, int(song.drumReleases.size()));
    for(const Module& m : song.modules)
    {
        const Track& track = song.tracks[m.track];
        for(const Note& n : song.patterns[m.pattern].notes)
        {
            if(m.start + n.start >= song.end.beats)
                return fail(failure, m.line,
                            "the note of " + lineText(n.line) + " starts at beat " + show(m.start + n.start) +
                                ", not before " + song.end.text() + ": it is never heard");
            if(track.instrument != drumIndex)
            {
                if(!checkFrequency(n, m, track.slide, failure)) return false;
            }
            else if(n.pitch < 0 || n.pitch > lastDrum)
                return fail(failure, n.line,
                            "drum " + show(n.pitch) + " out of range 0.." + std::to_string(lastDrum) + " (pattern " +
                                std::to_string(m.pattern) + " plays on drum track " + std::to_string(m.track) +
                                ", in the module of " + lineText(m.line) + ")");
        }
    }
    return true;
}

bool checkSong(const Song& song, Failure& failure)
{
    if(song.tracks.empty()) return fail(failure, song.lastLine, "the song has no track");
    if(song.patterns.empty()) return fail(failure, song.lastLine, "the song has no pattern");
    for(const Pattern& p : song.patterns)
        if(p.notes.empty()) return fail(failure, p.line, "pattern without notes");
    if(!checkNoteOrder(song, failure)) return false;
    for(const Module& m : song.modules)
        if(!checkModule(song, m, failure)) return false;
    return checkModuleOrder(song, failure) && checkPlayedNotes(song, failure);
}

struct Layout {
    int ntrk, nmod, nptn, nnot, ndrm;
    int trkSep, trkSyn, trkNorm, trkRel, trkSlide;
    int modOn, modOff, modPtn, modTransp;
    int ptnSep, noteOn, noteOff, notePitch, notePan, noteVel, noteSlide;
    int drumRel, words;
};

Layout layoutOf(const Song& song)
{
    Layout l{};
    l.ntrk = int(song.tracks.size());
    l.nmod = int(song.modules.size());
    l.nptn = int(song.patterns.size());
    l.nnot = 0;
    for(const Pattern& p : song.patterns) l.nnot += int(p.notes.size());
    l.ndrm = int(song.drumReleases.size());
    l.trkSep = 0;
    l.trkSyn = l.trkSep + l.ntrk + 1;
    l.trkNorm = l.trkSyn + l.ntrk;
    l.trkRel = l.trkNorm + l.ntrk;
    l.trkSlide = l.trkRel + l.ntrk;
    l.modOn = l.trkSlide + l.ntrk;
    l.modOff = l.modOn + l.nmod;
    l.modPtn = l.modOff + l.nmod;
    l.modTransp = l.modPtn + l.nmod;
    l.ptnSep = l.modTransp + l.nmod;
    l.noteOn = l.ptnSep + l.nptn + 1;
    l.noteOff = l.noteOn + l.nnot;
    l.notePitch = l.noteOff + l.nnot;
    l.notePan = l.notePitch + l.nnot;
    l.noteVel = l.notePan + l.nnot;
    l.noteSlide = l.noteVel + l.nnot;
    l.drumRel = l.noteSlide + l.nnot;
    l.words = l.drumRel + l.ndrm;
    return l;
}

std::vector<double> songWords(const Song& song)
{
    std::vector<double> w;
    // trk_sep: first module of each track, then NMOD
    size_t m = 0;
    for(size_t t = 0; t < song.tracks.size(); ++t)
    {
        while(m < song.modules.size() && song.modules[m].track < int(t)) ++m;
        w.push_back(double(m));
    }
    w.push_back(double(song.modules.size()));
    for(const Track& t : song.tracks) w.push_back(t.instrument);
    for(const Track& t : song.tracks) w.push_back(t.gain);
    for(const Track& t : song.tracks) w.push_back(t.release);
    for(const Track& t : song.tracks) w.push_back(t.slide);
    for(const Module& mo : song.modules) w.push_back(mo.start);
    for(const Module& mo : song.modules) w.push_back(mo.end);
    for(const Module& mo : song.modules) w.push_back(double(mo.pattern));
    for(const Module& mo : song.modules) w.push_back(mo.transpose);
    size_t first = 0;
    for(const Pattern& p : song.patterns)
    {
        w.push_back(double(first));
        first += p.notes.size();
    }
    w.push_back(double(first));
    std::vector<const Note*> notes;
    for(const Pattern& p : song.patterns)
        for(const Note& n : p.notes) notes.push_back(&n);
    for(const Note* n : notes) w.push_back(n->start);
    for(const Note* n : notes) w.push_back(n->end);
    for(const Note* n : notes) w.push_back(n->pitch);
    for(const Note* n : notes) w.push_back(n->pan);
    for(const Note* n : notes) w.push_back(n->vel);
    for(const Note* n : notes) w.push_back(n->slide);
    for(double r : song.drumReleases) w.push_back(r);
    return w;
}

std::vector<unsigned char> blockOf(const std::vector<double>& words)
{
    std::vector<unsigned char> bytes(blockBytes, 0); // the zero word after the data and the rest stay 0
    for(size_t i = 0; i < words.size(); ++i)
    {
        const uint16_t bits = binary16Bits(words[i]);
        bytes[2 * i] = bits & 0xff;
        bytes[2 * i + 1] = bits >> 8;
    }
    return bytes;
}

// The instrument of each track and the drums that its patterns play (bit d for drum d), as the list
// TRACK(track, instrument, drums) that the synthesizer expands into one code path per track.
std::string trackList(const Song& song)
{
    std::string list = "#define TRACKS";
    for(size_t t = 0; t < song.tracks.size(); ++t)
    {
        int drums = 0;
        if(song.tracks[t].instrument == drumIndex)
            for(const Module& m : song.modules)
                if(m.track == int(t))
                    for(const Note& n : song.patterns[m.pattern].notes) drums |= 1 << int(n.pitch);
        list += " TRACK(" + std::to_string(t) + ", " + show(song.tracks[t].instrument) + ", " +
                std::to_string(drums) + ")";
    }
    return list + "\n";
}

// A float as GLSL source that reads back as the same single-precision value.
std::string glslFloat(float v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    const std::string s = text;
    return s.find_first_of(".e") == std::string::npos ? s + "." : s;
}

std::string layoutText(const Song& song, const Layout& l, const std::string& source)
{
    std::ostringstream o;
    o << "// Generated by vantrel-songc from " << source << "; do not edit.\n";
    // clang-format off
    const std::pair<const char*, int> defines[] = {
        {"NTRK", l.ntrk}, {"NMOD", l.nmod}, {"NPTN", l.nptn}, {"NNOT", l.nnot}, {"NDRM", l.ndrm},
        {"TRK_SEP_OFF", l.trkSep}, {"TRK_SYN_OFF", l.trkSyn}, {"TRK_NORM_OFF", l.trkNorm},
        {"TRK_REL_OFF", l.trkRel}, {"TRK_SLIDE_OFF", l.trkSlide}, {"MOD_ON_OFF", l.modOn},
        {"MOD_OFF_OFF", l.modOff}, {"MOD_PTN_OFF", l.modPtn}, {"MOD_TRANSP_OFF", l.modTransp},
        {"PTN_SEP_OFF", l.ptnSep}, {"NOTE_ON_OFF", l.noteOn}, {"NOTE_OFF_OFF", l.noteOff},
        {"NOTE_PITCH_OFF", l.notePitch}, {"NOTE_PAN_OFF", l.notePan}, {"NOTE_VEL_OFF", l.noteVel},
        {"NOTE_SLIDE_OFF", l.noteSlide}, {"DRUM_REL_OFF", l.drumRel},
    };
    // clang-format on
    for(const auto& [name, value] : defines) o << "#define " << name << " " << value << "\n";
    o << "#define DRUM_INDEX " << drumIndex << "   // instrument number of a drum track\n";
    o << "#define MAX_DRUM " << maxDrum << "   // highest drum number a song may play\n";
    o << "const float BPM = " << glslFloat(song.beatsPerMinute) << "; // the production's tempo, beats per minute\n";
    o << trackList(song);
    return o.str();
}

// The notes as the song plays them: per track, each module's notes at their song beats and seconds, with the
// pitch transposed, so that a change of one note shows as one changed line in a diff.
std::string noteList(const Song& song, double secondsPerBeat)
{
    std::ostringstream o;
    o << "# the notes as the song plays them: track, song beats, seconds, pitch, velocity, pan, slide, source line\n";
    char line[160];
    for(size_t t = 0; t < song.tracks.size(); ++t)
    {
        o << "track " << t << " instrument " << show(song.tracks[t].instrument) << "\n";
        for(const Module& m : song.modules)
            if(m.track == int(t))
                for(const Note& n : song.patterns[size_t(m.pattern)].notes)
                {
                    const double start = m.start + n.start, end = m.start + n.end;
                    std::snprintf(line, sizeof line,
                                  "  %d %.6g-%.6g beats %.3f-%.3f s pitch %g velocity %g pan %g slide %g line %d\n",
                                  int(t), start, end, start * secondsPerBeat, end * secondsPerBeat,
                                  n.pitch + m.transpose, n.vel, n.pan, n.slide, n.line);
                    o << line;
                }
    }
    return o.str();
}

// Every track's notes by their start, as noteList plays them.
std::vector<std::vector<SongNoteStart>> noteStartsOf(const Song& song)
{
    std::vector<std::vector<SongNoteStart>> tracks(song.tracks.size());
    for(const Module& m : song.modules)
        for(const Note& n : song.patterns[size_t(m.pattern)].notes)
            tracks[size_t(m.track)].push_back({m.start + n.start, n.pitch + m.transpose, n.vel});
    for(std::vector<SongNoteStart>& notes : tracks)
        std::stable_sort(notes.begin(), notes.end(),
                         [](const SongNoteStart& a, const SongNoteStart& b) { return a.beat < b.beat; });
    return tracks;
}

} // namespace

bool compileSong(const std::string& songPath, const SongTiming& timing, CompiledSong& compiled,
                 SourceProblem& problem)
{
    auto reject = [&](const Failure& f) {
        problem = {f.line, f.what};
        return false;
    };
    std::vector<std::string> lines;
    if(!readSourceLines(songPath, lines, problem)) return false;
    Song song(timing);
    Parser parser(song);
    for(size_t i = 0; i < lines.size(); ++i)
        if(!parser.line(int(i) + 1, lines[i])) return reject(parser.failure());
    song.lastLine = std::max<int>(1, int(lines.size()));
    Failure failure;
    if(!checkSong(song, failure)) return reject(failure);
    if(song.tracks.size() > size_t(maxTracks))
        return reject({song.tracks[maxTracks].line, "track " + std::to_string(maxTracks) +
                                                        ": the synthesizer renders at most " +
                                                        std::to_string(maxTracks) + " tracks"});
    const Layout layout = layoutOf(song);
    if(layout.words > maxSongWords)
        return reject({song.lastLine, "the song needs " + std::to_string(layout.words) + " words, the block holds " +
                                          std::to_string(maxSongWords)});
    compiled.block = blockOf(songWords(song));
    compiled.layout = layoutText(song, layout, songPath.substr(songPath.find_last_of('/') + 1));
    compiled.notes = noteList(song, 60 / timing.beatsPerMinute);
    compiled.noteStarts = noteStartsOf(song);
    compiled.instruments.clear();
    for(const Track& track : song.tracks) compiled.instruments.push_back(int(track.instrument));
    return true;
}
