#include "CXRParamList.h"

#include "CXRNumericList.h"
#include "CXRStringList.h"
#include "CXRStringNCList.h"
#include "CXRURList.h"
#include "XRRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

using kdwin::HRESULT;

CXRParamList::CXRParamList(const std::u16string &name, uint32_t options, uint32_t type)
    : Options(options), Type(type), Name(name), listClass(type)
{
}

std::unique_ptr<CXRParamList> CXRParamList::create(uint32_t type)
{
    switch (type) {
    case NumericType:
        return std::make_unique<CXRNumericList>();
    case StringType:
        return std::make_unique<CXRStringList>();
    case StringNCType:
        return std::make_unique<CXRStringNCList>();
    case URLType:
        return std::make_unique<CXRURList>();
    default:
        return nullptr;
    }
}

int32_t CXRParamList::compareValues(const CXRParam &a, const CXRParam &b, TextCompare cmp)
{
    if (a.isRange() && b.isRange())
        return cmp(a.Start, b.Start);
    if (a.isRange()) {
        if (cmp(b.Start, a.Start) >= 0 && cmp(b.Start, a.End) <= 0)
            return 0;
        return cmp(a.End, b.Start) < 0 ? -1 : 1;
    }
    if (b.isRange()) {
        if (cmp(a.Start, b.Start) >= 0 && cmp(a.Start, b.End) <= 0)
            return 0;
        return cmp(a.Start, b.Start) < 0 ? -1 : 1;
    }
    return cmp(a.Start, b.Start);
}

bool CXRParamList::marksRanges(const CXRParam &param) const
{
    return param.isRange() && listClass != URLType;
}

void CXRParamList::addParam(const CXRParam &param)
{
    CXRParam copy(param);
    copy.owner = this;
    // Before the first parameter the new one compares below, so equals keep
    // the order they came in. Until a value list holds a range its comparison
    // is a strict weak ordering and the list stays sorted, so that place is
    // the upper bound and can be searched for. A range can equal values that
    // do not equal each other; from then on only a walk from the front finds
    // the place the rule gives.
    if (marksRanges(copy))
        holdsRanges = true;
    auto below = [](const CXRParam &a, const CXRParam &b) { return a < b; };
    std::vector<CXRParam>::iterator at;
    if (!holdsRanges) {
        at = std::upper_bound(params.begin(), params.end(), copy, below);
    } else {
        at = params.begin();
        while (at != params.end() && !below(copy, *at))
            ++at;
    }
    params.insert(at, std::move(copy));
}

void CXRParamList::copyParams(const CXRParamList &other)
{
    if (&other == this)
        return;
    params = other.params;
    for (CXRParam &param : params)
        param.owner = this;
    holdsRanges = other.holdsRanges;
}

namespace {

// The walk of addParam, done in a balanced tree. With a value list's
// comparison, "the new parameter x compares below e" depends on e only
// through e's Start and kind: for a range e it is cmp(x.Start, e.Start) < 0,
// for a value e cmp(k, e.Start) < 0, where k is x's End when x is a range and
// its Start otherwise (a text below a range's start lies outside it, and a
// range ending below a value cannot hold it). So a subtree holds such an e
// exactly when the largest Start among its ranges or among its values passes
// that test, and the first one in list order is found by one descent. The
// texts' comparisons are total preorders, which this relies on.
class PlacementTree
{
public:
    using TextCompare = int (*)(const std::u16string &, const std::u16string &);

    PlacementTree(const std::vector<CXRParam> &params, TextCompare cmp) : params(params), cmp(cmp)
    {
        nodes.reserve(params.size());
    }

    // Places params[i] before the first placed parameter it compares below.
    void place(size_t i)
    {
        const CXRParam &x = params[i];
        const std::u16string &rangeKey = x.Start;
        const std::u16string &valueKey = x.isRange() ? x.End : x.Start;
        size_t position = 0;
        size_t at = root;
        while (at != None) {
            const Node &n = nodes[at];
            if (holdsAbove(n.left, rangeKey, valueKey)) {
                at = n.left;
                continue;
            }
            const CXRParam &e = params[n.param];
            if (cmp(e.isRange() ? rangeKey : valueKey, e.Start) < 0) {
                position += sizeOf(n.left);
                break;
            }
            position += sizeOf(n.left) + 1;
            at = n.right;
        }
        Node node;
        node.param = i;
        node.priority = nextPriority();
        nodes.push_back(node);
        update(nodes.size() - 1);
        size_t before, after;
        split(root, position, before, after);
        root = merge(merge(before, nodes.size() - 1), after);
    }

    // Parameter indexes in list order.
    std::vector<size_t> order() const
    {
        std::vector<size_t> out;
        out.reserve(nodes.size());
        std::vector<size_t> stack;
        size_t at = root;
        while (at != None || !stack.empty()) {
            while (at != None) {
                stack.push_back(at);
                at = nodes[at].left;
            }
            at = stack.back();
            stack.pop_back();
            out.push_back(nodes[at].param);
            at = nodes[at].right;
        }
        return out;
    }

private:
    static constexpr size_t None = SIZE_MAX;

    struct Node
    {
        size_t param = 0;
        uint32_t priority = 0;
        size_t left = None;
        size_t right = None;
        size_t size = 1;
        // Parameters with the largest Start among the subtree's ranges and
        // among its values; None when it has none of that kind.
        size_t topRange = None;
        size_t topValue = None;
    };

    size_t sizeOf(size_t at) const { return at == None ? 0 : nodes[at].size; }

    size_t larger(size_t a, size_t b) const
    {
        if (a == None)
            return b;
        if (b == None)
            return a;
        return cmp(params[b].Start, params[a].Start) > 0 ? b : a;
    }

    bool holdsAbove(size_t at, const std::u16string &rangeKey, const std::u16string &valueKey) const
    {
        if (at == None)
            return false;
        const Node &n = nodes[at];
        return (n.topRange != None && cmp(rangeKey, params[n.topRange].Start) < 0)
               || (n.topValue != None && cmp(valueKey, params[n.topValue].Start) < 0);
    }

    void update(size_t at)
    {
        Node &n = nodes[at];
        n.size = 1 + sizeOf(n.left) + sizeOf(n.right);
        const bool range = params[n.param].isRange();
        n.topRange = range ? n.param : None;
        n.topValue = range ? None : n.param;
        for (size_t child : {n.left, n.right}) {
            if (child == None)
                continue;
            n.topRange = larger(n.topRange, nodes[child].topRange);
            n.topValue = larger(n.topValue, nodes[child].topValue);
        }
    }

    // The first `count` parameters of the subtree into `before`, the rest
    // into `after`.
    void split(size_t at, size_t count, size_t &before, size_t &after)
    {
        if (at == None) {
            before = after = None;
            return;
        }
        Node &n = nodes[at];
        if (sizeOf(n.left) < count) {
            split(n.right, count - sizeOf(n.left) - 1, n.right, after);
            before = at;
        } else {
            split(n.left, count, before, n.left);
            after = at;
        }
        update(at);
    }

    size_t merge(size_t a, size_t b)
    {
        if (a == None)
            return b;
        if (b == None)
            return a;
        if (nodes[a].priority > nodes[b].priority) {
            nodes[a].right = merge(nodes[a].right, b);
            update(a);
            return a;
        }
        nodes[b].left = merge(a, nodes[b].left);
        update(b);
        return b;
    }

    // Random priorities keep the tree's depth logarithmic whatever order the
    // record's parameters come in; a sequence a peer could foresee could be
    // matched by a record that makes the tree a chain as deep as the list.
    // The order found does not depend on them.
    static uint32_t freshSeed()
    {
        try {
            std::random_device device;
            if (const uint32_t seed = device())
                return seed;
        } catch (const std::exception &) {
        }
        return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    }

    uint32_t nextPriority()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    const std::vector<CXRParam> &params;
    TextCompare cmp;
    std::vector<Node> nodes;
    size_t root = None;
    uint32_t state = freshSeed();
};

} // namespace

void CXRParamList::placeAll(std::vector<CXRParam> &&incoming)
{
    for (CXRParam &param : incoming)
        param.owner = this;
    const bool ranged = std::any_of(incoming.begin(), incoming.end(),
                                    [this](const CXRParam &p) { return marksRanges(p); });
    const TextCompare cmp = valueCompare();
    if (!params.empty() || holdsRanges || (ranged && !cmp)) {
        for (const CXRParam &param : incoming)
            addParam(param);
        return;
    }
    if (!ranged) {
        // Inserting each after its equals is a stable sort.
        std::stable_sort(incoming.begin(), incoming.end(),
                         [](const CXRParam &a, const CXRParam &b) { return a < b; });
        params = std::move(incoming);
        return;
    }
    PlacementTree tree(incoming, cmp);
    for (size_t i = 0; i < incoming.size(); ++i)
        tree.place(i);
    params.reserve(incoming.size());
    for (size_t i : tree.order())
        params.push_back(std::move(incoming[i]));
    holdsRanges = true;
}

HRESULT CXRParamList::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<uint32_t>(Options)
        || !target.AppendValue<uint32_t>(Type) || !target.AppendText(Name)
        || !target.AppendValue<uint32_t>(static_cast<uint32_t>(params.size())))
        return XRRecord::writeFailure();
    for (CXRParam &param : params) {
        const HRESULT hr = param.Export(target);
        if (hr < 0)
            return hr;
    }
    return 0;
}

HRESULT CXRParamList::ImportUnsafe(CUBuffer &source)
{
    if (source.GetSize() < 4)
        return XRRecord::InsufficientBuffer;
    const uint32_t magic = XRRecord::readU32(source);
    if (magic != Magic && magic != MagicWithoutName)
        return XRRecord::BadFormat;
    Options = XRRecord::readU32(source);
    Type = XRRecord::readU32(source);
    if (magic == Magic)
        Name = XRRecord::readText(source);
    const uint32_t count = XRRecord::readU32(source);
    params.clear();
    holdsRanges = false;
    // Each round consumes at least the 4 magic bytes or ends with a fault, so
    // the count cannot make the loop outlast the record. The parameters are
    // placed once all are read; a record cut short keeps those read before.
    std::vector<CXRParam> incoming;
    try {
        for (uint32_t i = 0; i < count; ++i) {
            CXRParam param;
            param.owner = this;
            if (param.ImportUnsafe(source) >= 0)
                incoming.push_back(std::move(param));
        }
    } catch (const XRRecord::Fault &) {
        placeAll(std::move(incoming));
        throw;
    }
    placeAll(std::move(incoming));
    return 0;
}

HRESULT CXRParamList::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
