// The reach of a song change, from the two songs' blocks read through their layout include.
#include "studio/song_change.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

// The layout include's defines by name (NTRK, NOTE_ON_OFF, ...).
std::map<std::string, int> layoutDefines(const std::string& layout)
{
    std::map<std::string, int> defines;
    std::istringstream lines(layout);
    std::string line, directive, name;
    while(std::getline(lines, line))
    {
        std::istringstream words(line);
        int value;
        if(words >> directive >> name >> value && directive == "#define") defines[name] = value;
    }
    return defines;
}

// One song's words as numbers, read the way the synthesizer reads them.
struct SongWords {
    const std::vector<unsigned char>* block;
    std::map<std::string, int> at; // the layout's defines

    double word(int index) const
    {
        if(size_t(2 * index + 1) >= block->size()) return 0.0;
        const uint16_t bits = uint16_t((*block)[2 * index] | (*block)[2 * index + 1] << 8);
        _Float16 half;
        std::memcpy(&half, &bits, sizeof half);
        return double(half);
    }
    double get(const char* offset, int i) const { return word(at.at(offset) + i); }
    int whole(const char* offset, int i) const { return int(get(offset, i)); }
};

// Both songs side by side: the same layout, so every index means the same entry in both.
struct SongPair {
    SongWords before, after;
    double longestDrumRelease = 0.0; // beats

    double earliest(const char* offset, int i) const { return std::min(before.get(offset, i), after.get(offset, i)); }
    double latest(const char* offset, int i) const { return std::max(before.get(offset, i), after.get(offset, i)); }
    int count(const char* name) const { return before.at.at(name); }

    int trackOf(int module) const
    {
        int track = 0;
        while(track + 1 < count("NTRK") && module >= before.whole("TRK_SEP_OFF", track + 1)) ++track;
        return track;
    }
    bool lastOfTrack(int module) const { return module + 1 == before.whole("TRK_SEP_OFF", trackOf(module) + 1); }
    bool drumTrack(int track) const { return before.whole("TRK_SYN_OFF", track) == before.at.at("DRUM_INDEX"); }
    // Beats a note of the track sounds past its end: the track's release, or on a drum track any drum's.
    double releaseOf(int track) const
    {
        const double release = before.get("TRK_REL_OFF", track);
        return drumTrack(track) ? std::max(release, longestDrumRelease) : release;
    }

    // Song beat up to which module m can still be passed over by the module search (which goes by the track's
    // release): later modules of its track see what it did (the running release of a drum track) until then.
    double searchedUntil(int module) const
    {
        const int track = trackOf(module), first = before.whole("TRK_SEP_OFF", track);
        double end = 0.0;
        for(int k = first; k <= module; ++k) end = std::max(end, latest("MOD_OFF_OFF", k));
        return end + before.get("TRK_REL_OFF", track);
    }
    // The last note end (beats from the module start) among notes first to last of a pattern, in either song.
    double latestNoteEnd(int first, int last) const
    {
        double end = 0.0;
        for(int n = first; n <= last; ++n) end = std::max(end, latest("NOTE_OFF_OFF", n));
        return end;
    }
    std::pair<int, int> notesOf(const SongWords& song, int pattern) const
    {
        return {song.whole("PTN_SEP_OFF", pattern), song.whole("PTN_SEP_OFF", pattern + 1) - 1};
    }
};

// The sections of the block that hold notes and modules; a change anywhere else reaches the whole song.
const char* const noteSections[] = {"NOTE_ON_OFF",  "NOTE_OFF_OFF", "NOTE_PITCH_OFF",
                                    "NOTE_PAN_OFF", "NOTE_VEL_OFF", "NOTE_SLIDE_OFF"};
const char* const moduleSections[] = {"MOD_ON_OFF", "MOD_OFF_OFF", "MOD_PTN_OFF", "MOD_TRANSP_OFF"};

} // namespace

SongChange songChange(const CompiledSong& before, const CompiledSong& after)
{
    SongChange change;
    change.whole = true;
    if(before.layout != after.layout || before.block.size() != after.block.size()) return change;
    SongPair song = {{&before.block, layoutDefines(before.layout)}, {&after.block, layoutDefines(after.layout)}};
    for(const char* name : {"NTRK", "NMOD", "NPTN", "NNOT", "NDRM", "DRUM_INDEX", "TRK_SEP_OFF", "TRK_SYN_OFF",
                            "TRK_REL_OFF", "MOD_ON_OFF", "PTN_SEP_OFF", "DRUM_REL_OFF"})
        if(!song.before.at.count(name)) return change; // a layout this code does not know: everything
    for(const char* section : noteSections)
        if(!song.before.at.count(section)) return change;
    for(const char* section : moduleSections)
        if(!song.before.at.count(section)) return change;

    std::vector<bool> noteChanged(song.count("NNOT")), moduleChanged(song.count("NMOD"));
    for(int word = 0; 2 * word < int(before.block.size()); ++word)
    {
        if(before.block[2 * word] == after.block[2 * word] && before.block[2 * word + 1] == after.block[2 * word + 1])
            continue;
        bool placed = false;
        for(const char* section : noteSections)
        {
            const int index = word - song.before.at[section];
            if(index >= 0 && index < song.count("NNOT")) placed = noteChanged[index] = true;
        }
        for(const char* section : moduleSections)
        {
            const int index = word - song.before.at[section];
            if(index >= 0 && index < song.count("NMOD")) placed = moduleChanged[index] = true;
        }
        if(!placed) return change;
    }
    change.whole = false;

    for(int d = 0; d < song.count("NDRM"); ++d)
        song.longestDrumRelease = std::max(song.longestDrumRelease, song.before.get("DRUM_REL_OFF", d));

    for(int m = 0; m < song.count("NMOD"); ++m)
    {
        // A module reaches its notes' sound, and the searches of the later modules of its track while they
        // pass over it.
        if(moduleChanged[m])
        {
            double soundEnd = 0.0;
            for(const SongWords* side : {&song.before, &song.after})
            {
                const auto [first, last] = song.notesOf(*side, side->whole("MOD_PTN_OFF", m));
                soundEnd = std::max(soundEnd, song.latestNoteEnd(first, last));
            }
            const double soundsUntil = song.latest("MOD_ON_OFF", m) + soundEnd + song.releaseOf(song.trackOf(m));
            change.beats.push_back({song.earliest("MOD_ON_OFF", m), std::max(soundsUntil, song.searchedUntil(m))});
        }
        // A changed note reaches its own sound in every module that plays its pattern. On a drum track the last
        // note a module processes also sets the release the next module's note search uses.
        for(const SongWords* side : {&song.before, &song.after})
        {
            const auto [first, last] = song.notesOf(*side, side->whole("MOD_PTN_OFF", m));
            for(int n = first; n <= last; ++n)
            {
                if(!noteChanged[n]) continue;
                const double on = side->get("MOD_ON_OFF", m);
                double end = on + song.latestNoteEnd(first, n) + song.releaseOf(song.trackOf(m));
                if(n == last && song.drumTrack(song.trackOf(m)) && !song.lastOfTrack(m))
                    end = std::max(end, song.searchedUntil(m));
                change.beats.push_back({on + song.earliest("NOTE_ON_OFF", n), end});
            }
        }
    }
    return change;
}
