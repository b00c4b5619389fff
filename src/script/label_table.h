#pragma once
// What the compiler knows of one routine's labels while it reads the routine: the labels
// declared, the statement list each is placed in, and the gotos to check once the routine
// has been read (a goto may come before its label).
#include <string>
#include <vector>

namespace qv::script::compiling {

struct LabelTable {
    struct Label {
        std::string name;   // a number, or an identifier in lower case
        std::string shown;  // as declared
        int block = -1;     // statement list it is placed in (-1: not placed yet)
        size_t index = 0;   // its statement's position in that list
    };
    struct Jump {
        size_t label;  // index in labels
        int block;     // statement list of the goto
        int line, col;
    };
    std::vector<Label> labels;  // a label's number is its index + 1
    std::vector<int> parents;   // enclosing statement list of each list (-1: none)
    std::vector<int> open;      // the lists being read, innermost last
    std::vector<Jump> jumps;
    int slot = -1;  // the frame slot of the label a goto is looking for

    // Index of a declared label, or -1.
    int Find(const std::string& name) const {
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // True when list `outer` is `inner` or holds it.
    bool Encloses(int outer, int inner) const {
        for (int b = inner; b >= 0; b = parents[static_cast<size_t>(b)])
            if (b == outer) return true;
        return false;
    }
};

}  // namespace qv::script::compiling
