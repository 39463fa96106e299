// SharedPtr, observers and their refs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

namespace {

// Counts its live instances.
struct Tracked {
    explicit Tracked(int v = 0) : value(v) { ++live; }
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return value == o.value; }
    bool operator<(const Tracked& o) const { return value < o.value; }
    int value;
    static int live;
};
int Tracked::live = 0;

class SharedPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "an owned object leaked or a copy was lost"; }
};

}  // namespace

TEST_F(SharedPtrTest, OwningCopiesShareAndTheLastReleaseDeletes) {
    SharedPtr<Tracked> a(new Tracked(1));
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_TRUE(a.OwnsObject());
    {
        SharedPtr<Tracked> b = a;
        SharedPtr<Tracked> c;
        c = b;
        EXPECT_EQ(a.get(), c.get());
        EXPECT_EQ(a.GetReferenceCount(), 3);
        EXPECT_TRUE(a.SharesBlockWith(c));
        SharedPtr<Tracked>& alias = c;
        c = alias;  // assigning the same block changes nothing
        EXPECT_EQ(a.GetReferenceCount(), 3);
    }
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(Tracked::live, 1);
    SharedPtr<Tracked> moved(std::move(a));
    EXPECT_EQ(moved->value, 1);
    a.Unshare();
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(moved.GetReferenceCount(), 1);
    moved.Unshare();
    EXPECT_EQ(Tracked::live, 0);
}

// A move hands the block over: the count stays, the source is left empty
// and releases nothing, and the target's old object goes exactly once.
TEST_F(SharedPtrTest, MovesHandTheBlockOverAndReleaseExactlyOnce) {
    SharedPtr<Tracked> a(new Tracked(1));
    SharedPtr<Tracked> sharer = a;
    SharedPtr<Tracked> moved(std::move(a));
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.GetReferenceCount(), 1);  // an empty pointer answers as a sole holder
    EXPECT_TRUE(moved.SharesBlockWith(sharer));
    EXPECT_EQ(moved.GetReferenceCount(), 2);

    // Move assignment over another object: that object goes at once.
    SharedPtr<Tracked> other(new Tracked(2));
    EXPECT_EQ(Tracked::live, 2);
    other = std::move(moved);
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(other->value, 1);
    EXPECT_EQ(other.GetReferenceCount(), 2);

    // Over a pointer sharing the same block: one reference fewer, no deletion.
    SharedPtr<Tracked> third = other;
    EXPECT_EQ(other.GetReferenceCount(), 3);
    third = std::move(sharer);
    EXPECT_TRUE(sharer.IsNull());
    EXPECT_EQ(other.GetReferenceCount(), 2);
    EXPECT_EQ(Tracked::live, 1);

    // Into itself: nothing changes.
    SharedPtr<Tracked>& alias = third;
    third = std::move(alias);
    EXPECT_EQ(third->value, 1);
    EXPECT_EQ(other.GetReferenceCount(), 2);

    // A moved-from pointer is a usable empty one.
    moved = other;
    EXPECT_EQ(other.GetReferenceCount(), 3);
    other.Unshare();
    third.Unshare();
    EXPECT_EQ(Tracked::live, 1);
    moved = SharedPtr<Tracked>();
    EXPECT_EQ(Tracked::live, 0);

    // A non-owning pointer moves without deleting its object.
    Tracked local(7);
    SharedPtr<Tracked> view(&local, false);
    SharedPtr<Tracked> viewMoved(std::move(view));
    EXPECT_FALSE(viewMoved.OwnsObject());
    viewMoved = SharedPtr<Tracked>();
    EXPECT_EQ(local.value, 7);
}

// A swap exchanges the blocks: counts, owners and the empty block stay as they were.
TEST_F(SharedPtrTest, SwapExchangesBlocksWithoutCounting) {
    SharedPtr<Tracked> a(new Tracked(1));
    SharedPtr<Tracked> sharer = a;
    SharedPtr<Tracked> b(new Tracked(2));
    SharedPtr<Tracked> empty;
    a.swap(b);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(b->value, 1);
    EXPECT_TRUE(b.SharesBlockWith(sharer));
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(b.GetReferenceCount(), 2);
    swap(b, empty);  // found by argument-dependent lookup
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(empty->value, 1);
    EXPECT_EQ(sharer.GetReferenceCount(), 2);
    a.swap(a);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(Tracked::live, 2);
    empty.Unshare();
    sharer.Unshare();
    EXPECT_EQ(Tracked::live, 1);
}

// ReleaseWith lets go as the destructor would; only the last release of an
// owned object reaches the destroyer, which then has the object to itself.
TEST_F(SharedPtrTest, ReleaseWithHandsOnlyTheLastOwnedReleaseToTheDestroyer) {
    std::vector<Tracked*> destroyed;
    const auto destroy = [&](Tracked* t) {
        destroyed.push_back(t);
        delete t;
    };
    Tracked* object = new Tracked(7);
    SharedPtr<Tracked> first(object);
    SharedPtr<Tracked> second = first;
    second.ReleaseWith(destroy);
    EXPECT_TRUE(second.IsNull());
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_EQ(first->value, 7);
    first.ReleaseWith(destroy);
    EXPECT_TRUE(first.IsNull());
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], object);
    EXPECT_EQ(Tracked::live, 0);

    Tracked local(5);
    SharedPtr<Tracked> view(&local, false);
    view.ReleaseWith(destroy);
    SharedPtr<Tracked> empty;
    empty.ReleaseWith(destroy);
    first.ReleaseWith(destroy);  // released already: nothing more
    EXPECT_EQ(destroyed.size(), 1u);
    EXPECT_TRUE(view.IsNull());
    EXPECT_EQ(Tracked::live, 1);  // local itself
}

TEST_F(SharedPtrTest, NonOwningNeverDeletes) {
    Tracked local(5);
    {
        SharedPtr<Tracked> view(&local, false);
        SharedPtr<Tracked> copy = view;
        EXPECT_FALSE(copy.OwnsObject());
        EXPECT_EQ(copy->value, 5);
    }
    EXPECT_EQ(Tracked::live, 1);  // local itself
}

TEST_F(SharedPtrTest, ClearingTheOwnsFlagHandsTheObjectOver) {
    Tracked* raw = new Tracked(9);
    {
        SharedPtr<Tracked> p(raw);
        SharedPtr<Tracked> copy = p;
        copy.SetOwnsObject(false);  // for every copy of the block
        EXPECT_FALSE(p.OwnsObject());
    }
    EXPECT_EQ(Tracked::live, 1);
    delete raw;
}

TEST_F(SharedPtrTest, ResetReleasesOnlyThisCopysReference) {
    SharedPtr<Tracked> a(new Tracked(1));
    SharedPtr<Tracked> b = a;
    Tracked* first = a.get();

    a.Reset(first);  // the same object: nothing happens
    EXPECT_EQ(a.GetReferenceCount(), 2);

    a.Reset(new Tracked(2));  // b keeps the first object alive
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(b.GetReferenceCount(), 1);
    EXPECT_EQ(b.get(), first);

    b.Reset(new Tracked(3));  // sole holder: the first object goes
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_EQ(b->value, 3);

    Tracked local(4);
    b.Reset(&local, false);  // owned object 3 is deleted, local is only referred to
    EXPECT_EQ(Tracked::live, 2);
    b.Reset();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(Tracked::live, 2);  // a's object and local
}

TEST_F(SharedPtrTest, EmptyPointersHoldABlockAndOrderFirst) {
    SharedPtr<Tracked> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.GetReferenceCount(), 1);
    SharedPtr<Tracked> other;
    SharedPtr<Tracked> one(new Tracked(1));
    EXPECT_TRUE(empty == other);
    EXPECT_FALSE(empty == one);
    EXPECT_TRUE(empty < one);
    EXPECT_FALSE(one < empty);
    EXPECT_FALSE(empty < other);
}

TEST_F(SharedPtrTest, EmptyPointersTakeNoBlockUntilTheyHoldSomething) {
    FixedBlockSizeMemoryPool& pool =
        UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject().GetSharedPtrMemoryPool();
    const uint64_t before = pool.GetStatistics().m_uAllocations;
    {
        std::vector<SharedPtr<Tracked>> empties(100);
        SharedPtr<Tracked> copy = empties[7];
        SharedPtr<const Tracked> asConst = copy;
        SharedPtr<Tracked> nullOwned(nullptr);
        copy.Unshare();
        EXPECT_EQ(copy.GetReferenceCount(), 1);
        EXPECT_TRUE(copy.OwnsObject());
        EXPECT_TRUE(asConst.IsNull());
    }
    EXPECT_EQ(pool.GetStatistics().m_uAllocations, before);

    // Filling one empty copy leaves the others empty.
    SharedPtr<Tracked> a;
    SharedPtr<Tracked> b = a;
    b.Reset(new Tracked(5));
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(b->value, 5);
    EXPECT_EQ(b.GetReferenceCount(), 1);
    b.Unshare();  // sole holder: the object goes
    EXPECT_EQ(Tracked::live, 0);

    // An empty pointer told not to own gets a block of its own; other
    // empties keep owning.
    SharedPtr<Tracked> notOwning;
    notOwning.SetOwnsObject(false);
    EXPECT_FALSE(notOwning.OwnsObject());
    EXPECT_TRUE(a.OwnsObject());
    SharedPtr<Tracked> referring(nullptr, false);
    EXPECT_FALSE(referring.OwnsObject());

    // Empties made on one thread and released on another.
    std::vector<SharedPtr<Tracked>> handed;
    std::thread([&handed] {
        for (int i = 0; i < 50; ++i)
            handed.emplace_back();
    }).join();
    handed.clear();
    EXPECT_EQ(a.GetReferenceCount(), 1);
}

namespace {
// Carries the control block of the SharedPtr that owns it.
struct Housed : Tracked {
    explicit Housed(int v = 0) : Tracked(v) {}
    Housed(const Housed& other) : Tracked(other.value), block(other.block) {}
    Housed& operator=(const Housed& other) = default;
    SharedPtrEmbeddedBlock block;
};
SharedPtr<Housed> MakeHoused(int v)
{
    Housed* object = new Housed(v);
    return SharedPtr<Housed>::OwningEmbedded(object, object->block);
}
// The free blocks of the thread's control-block pool.
size_t FreeBlocks()
{
    return UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject().GetSharedPtrMemoryPool().GetFreeBlockCount();
}
}  // namespace

// A block inside its object is neither taken from nor given back to the
// pool; copies (const ones, moved ones) share it, and whichever is released
// last deletes the object, once.
TEST_F(SharedPtrTest, AnEmbeddedBlockLivesAndDiesWithItsObject) {
    SharedPtr<Tracked> warm(new Tracked(0));  // the pool has free blocks now
    warm.Unshare();
    const size_t before = FreeBlocks();
    const int orders[][3] = {{0, 2, 1}, {1, 2, 0}, {0, 1, 2}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[2]);
        SharedPtr<Housed> p = MakeHoused(7);
        EXPECT_EQ(p.GetReferenceCount(), 1);
        EXPECT_TRUE(p.OwnsObject());
        SharedPtr<const Housed> asConst = p;
        SharedPtr<Housed> copy = p;
        SharedPtr<Housed> moved(std::move(copy));
        EXPECT_EQ(p.GetReferenceCount(), 3);
        EXPECT_TRUE(p.SharesBlockWith(moved));
        const std::function<void()> release[3] = {[&p] { p.Unshare(); }, [&moved] { moved.Unshare(); },
                                                  [&asConst] { asConst.Unshare(); }};
        release[order[0]]();
        release[order[1]]();
        EXPECT_EQ(Tracked::live, 1);
        const Housed* last = order[2] == 0 ? p.get() : order[2] == 1 ? moved.get() : asConst.get();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->value, 7);
        release[order[2]]();
        EXPECT_EQ(Tracked::live, 0);
    }
    EXPECT_EQ(FreeBlocks(), before);
}

// Reset never reuses an embedded block (it lives inside the old object):
// the new object gets a block of the pool, and the old one goes at once.
TEST_F(SharedPtrTest, ResetGivesTheNextObjectABlockOfItsOwn) {
    SharedPtr<Tracked> warm(new Tracked(0));  // the pool has free blocks now
    warm.Unshare();
    SharedPtr<Housed> p = MakeHoused(1);
    const size_t before = FreeBlocks();
    Housed* next = new Housed(2);
    p.Reset(next);
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(p.get(), next);
    EXPECT_EQ(p.GetReferenceCount(), 1);
    EXPECT_EQ(FreeBlocks(), before - 1);
    SharedPtr<Housed> copy = p;
    EXPECT_EQ(copy->value, 2);
    copy.Unshare();
    p = SharedPtr<Housed>();
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(FreeBlocks(), before);

    // Not owning: the old object goes, the referred one stays.
    Housed local(3);
    SharedPtr<Housed> q = MakeHoused(4);
    q.Reset(&local, false);
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_FALSE(q.OwnsObject());
    q.Unshare();
    EXPECT_EQ(local.value, 3);
}

// ReleaseWith hands the object to the destroyer once; an object's copy or
// assignment leaves both blocks as they are; a cleared owns flag hands the
// object over with its block.
TEST_F(SharedPtrTest, EmbeddedBlocksUnderReleaseWithCopiesAndHandOver) {
    std::vector<int> destroyed;
    auto destroy = [&destroyed](Housed* object) {
        destroyed.push_back(object->value);
        delete object;
    };
    SharedPtr<Tracked> warm(new Tracked(0));  // the pool has free blocks now
    warm.Unshare();
    const size_t before = FreeBlocks();
    SharedPtr<Housed> first = MakeHoused(1);
    SharedPtr<Housed> second = first;
    first.ReleaseWith(destroy);
    EXPECT_TRUE(destroyed.empty());
    second.ReleaseWith(destroy);
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(FreeBlocks(), before);  // nothing went to the pool

    SharedPtr<Housed> a = MakeHoused(5);
    SharedPtr<Housed> b = MakeHoused(6);
    *b = *a;  // the value, not the block
    EXPECT_EQ(b->value, 5);
    EXPECT_EQ(b.GetReferenceCount(), 1);
    EXPECT_FALSE(a.SharesBlockWith(b));
    Housed* copied = new Housed(*a);
    SharedPtr<Housed> c = SharedPtr<Housed>::OwningEmbedded(copied, copied->block);
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(c.get(), copied);
    a.Unshare();
    EXPECT_EQ(c->value, 5);
    EXPECT_EQ(b->value, 5);
    b.Unshare();
    c.Unshare();
    EXPECT_EQ(Tracked::live, 0);

    SharedPtr<Housed> owner = MakeHoused(7);
    Housed* raw = owner.get();
    {
        SharedPtr<Housed> copy = owner;
        copy.SetOwnsObject(false);
    }
    owner.Unshare();
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(raw->value, 7);
    delete raw;
}

namespace {
struct Keyed {
    int key;
    int payload;
};
// Orders by key alone, as the identifier policies of the data model do.
struct KeyCompare {
    static bool IsEqual(const Keyed& a, const Keyed& b) { return a.key == b.key; }
    static bool LessThan(const Keyed& a, const Keyed& b) { return a.key < b.key; }
};
}  // namespace

TEST(SharedPtrCompare, ComparisonsDelegateToThePolicy) {
    using P = SharedPtr<Keyed, KeyCompare>;
    std::set<P> set;
    set.insert(P(new Keyed{3, 0}));
    set.insert(P(new Keyed{1, 0}));
    EXPECT_FALSE(set.insert(P(new Keyed{3, 99})).second);  // equal by key
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()->get()->key, 1);

    // A lookup through a non-owning pointer to a caller's object.
    Keyed probe{3, 42};
    auto it = set.find(P(&probe, false));
    ASSERT_NE(it, set.end());
    EXPECT_EQ((*it)->payload, 0);
    EXPECT_TRUE(P(&probe, false) == *it);

    std::set<SharedPtr<Tracked>> byValue;
    byValue.insert(SharedPtr<Tracked>(new Tracked(2)));
    byValue.insert(SharedPtr<Tracked>(new Tracked(1)));
    EXPECT_EQ(byValue.begin()->get()->value, 1);
}

TEST_F(SharedPtrTest, ReleasedOnAnotherThreadTheBlockJoinsThatThreadsPool) {
    auto* p = new SharedPtr<Tracked>(new Tracked(1));
    size_t before = 0, after = 0;
    std::thread t([&] {
        FixedBlockSizeMemoryPool& pool =
            UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject().GetSharedPtrMemoryPool();
        before = pool.GetFreeBlockCount();
        delete p;
        after = pool.GetFreeBlockCount();
    });
    t.join();
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(Tracked::live, 0);
}

// A thread that gave its storage back early: its pool is gone, so the last
// release of a pointer made before goes to the storage the thread is given
// anew, whose pool then serves the next pointer.
TEST_F(SharedPtrTest, AThreadThatGaveItsStorageBackReleasesIntoItsNewStorage) {
    size_t freeAfterRelease = 0, freeAfterNext = 0;
    bool otherStorage = false;
    std::thread t([&] {
        const UtilitiesDllPerThreadStorage* first =
            &UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
        {
            SharedPtr<Tracked> before(new Tracked(1));
            SharedPtr<Tracked> copy = before;
            UtilitiesDllPerThreadStorage::ReleaseCallingThreadStorage();
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetExistingUtilitiesDllPerThreadStorageObject(), nullptr);
            EXPECT_EQ(copy->value, 1);
        }
        UtilitiesDllPerThreadStorage* now = UtilitiesDllPerThreadStorage::GetExistingUtilitiesDllPerThreadStorageObject();
        ASSERT_NE(now, nullptr);
        otherStorage = now != first || now->GetSharedPtrMemoryPool().GetStatistics().m_uAllocations == 0;
        freeAfterRelease = now->GetSharedPtrMemoryPool().GetFreeBlockCount();
        SharedPtr<Tracked> next(new Tracked(2));
        freeAfterNext = now->GetSharedPtrMemoryPool().GetFreeBlockCount();
        EXPECT_EQ(next->value, 2);
    });
    t.join();
    EXPECT_TRUE(otherStorage);
    EXPECT_EQ(freeAfterRelease, 1u);
    EXPECT_EQ(freeAfterNext, 0u);
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(SharedPtrTest, PointersOutliveTheThreadThatMadeThem) {
    std::vector<SharedPtr<Tracked>> made;
    std::thread t([&] {
        for (int i = 0; i < 5000; ++i)
            made.push_back(SharedPtr<Tracked>(new Tracked(i)));
    });
    t.join();
    ASSERT_EQ(made.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(made[i]->value, i);
    std::vector<SharedPtr<Tracked>> copies = made;
    EXPECT_EQ(copies[10].GetReferenceCount(), 2);
    made.clear();
    copies.clear();
}

// ---------------------------------------------------------------------------
// Observers
// ---------------------------------------------------------------------------
namespace {

struct TestNotification : INotification {
    explicit TestNotification(int v) : value(v) {}
    unsigned GetNumberOfNotifications() const override { return 1; }
    bool IsEqual(const INotification& o) const override {
        auto* t = dynamic_cast<const TestNotification*>(&o);
        return t && t->value == value;
    }
    bool LessThan(const INotification& o) const override {
        auto* t = dynamic_cast<const TestNotification*>(&o);
        return t && value < t->value;
    }
    std::unique_ptr<INotification> Clone() const override { return std::make_unique<TestNotification>(*this); }
    int value;
};

struct RecordingObserver : IObserver {
    explicit RecordingObserver(bool* destroyed = nullptr) : destroyedFlag(destroyed) {}
    ~RecordingObserver() override {
        if (destroyedFlag)
            *destroyedFlag = true;
    }
    void ProcessNotification(const INotification& n, unsigned priority) override {
        received.push_back({static_cast<const TestNotification&>(n).value, priority});
    }
    std::vector<std::pair<int, unsigned>> received;
    bool* destroyedFlag;
};

}  // namespace

TEST(IObserver, IdsComeFromOneCounterAndRefsCarryThem) {
    RecordingObserver a, b;
    RecordingObserver c(a);  // a copy is a new observer
    EXPECT_GT(b.GetObserverId(), a.GetObserverId());
    EXPECT_NE(c.GetObserverId(), a.GetObserverId());
    EXPECT_EQ(std::u16string(a.GetObserverClassNameHeirarchy().c_str()), u"IObserver");

    unsigned fromThread = 0;
    std::thread([&] {
        RecordingObserver t;
        fromThread = t.GetObserverId();
    }).join();
    EXPECT_NE(fromThread, a.GetObserverId());
    EXPECT_NE(fromThread, b.GetObserverId());

    SharedPtr<ObserverRef> ref = a.GetObserverRef(7);
    EXPECT_EQ(ref->GetObserverId(), a.GetObserverId());
    EXPECT_EQ(ref->GetObserverPriority(), 7u);
    EXPECT_TRUE(ref->DoesObserverExist());
    EXPECT_EQ(ref->GetObserver(), &a);
    EXPECT_FALSE(ref->OwnsObserver());
}

TEST(ObserverRef, DeliversWithItsOwnPriority) {
    RecordingObserver o;
    SharedPtr<ObserverRef> ref = o.GetObserverRef(3);
    ref->ProcessNotification(TestNotification(11), 99);
    ASSERT_EQ(o.received.size(), 1u);
    EXPECT_EQ(o.received[0].first, 11);
    EXPECT_EQ(o.received[0].second, 3u);
}

TEST(ObserverRef, EqualityAndOrderArePriorityThenObserverId) {
    RecordingObserver low, high;
    ASSERT_LT(low.GetObserverId(), high.GetObserverId());
    std::set<SharedPtr<ObserverRef>> refs;
    refs.insert(high.GetObserverRef(1));
    refs.insert(low.GetObserverRef(2));
    refs.insert(low.GetObserverRef(1));
    EXPECT_FALSE(refs.insert(high.GetObserverRef(1)).second);  // a new ref, but equal
    ASSERT_EQ(refs.size(), 3u);
    std::vector<std::pair<unsigned, unsigned>> order;
    for (const auto& r : refs)
        order.push_back({r->GetObserverPriority(), r->GetObserverId()});
    const std::vector<std::pair<unsigned, unsigned>> expected = {
        {1, low.GetObserverId()}, {1, high.GetObserverId()}, {2, low.GetObserverId()}};
    EXPECT_EQ(order, expected);
}

TEST(ObserverRef, DiesWithItsObserver) {
    auto observer = std::make_unique<RecordingObserver>();
    SharedPtr<ObserverRef> r1 = observer->GetObserverRef(1);
    SharedPtr<ObserverRef> r2 = observer->GetObserverRef(2);
    {
        SharedPtr<ObserverRef> gone = observer->GetObserverRef(3);
    }
    EXPECT_EQ(observer->GetNumberOfObserverRefs(), 2u);  // the released ref left the list
    const unsigned id = observer->GetObserverId();

    observer.reset();
    EXPECT_FALSE(r1->DoesObserverExist());
    EXPECT_FALSE(r2->DoesObserverExist());
    EXPECT_EQ(r1->GetObserver(), nullptr);
    EXPECT_EQ(r1->GetObserverId(), id);  // still identifies and orders
    r1->ProcessNotification(TestNotification(1), 1);  // delivers nothing, no crash
    r1.Unshare();
    r2.Unshare();
}

TEST(ObserverRef, TakeOwnershipDeletesTheObserverWithTheLastRef) {
    bool destroyed = false;
    auto* observer = new RecordingObserver(&destroyed);
    SharedPtr<ObserverRef> ref = observer->GetObserverRef(5);
    SharedPtr<ObserverRef> other = observer->GetObserverRef(6);  // not owning
    ref->TakeOwnership();
    EXPECT_TRUE(ref->OwnsObserver());
    {
        SharedPtr<ObserverRef> copy = ref;
        ref.Unshare();
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(other->DoesObserverExist());

    // An owning ref whose observer went first deletes nothing.
    auto* second = new RecordingObserver();
    SharedPtr<ObserverRef> late = second->GetObserverRef(1);
    late->TakeOwnership();
    delete second;
    EXPECT_FALSE(late->DoesObserverExist());
    late.Unshare();  // no double delete
}

TEST(INotification, OperatorsUseIsEqualAndLessThan) {
    TestNotification a(1), b(2), a2(1);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    std::unique_ptr<INotification> clone = b.Clone();
    EXPECT_TRUE(*clone == b);
    EXPECT_EQ(std::u16string(a.GetDebugDisplayStringForPriority(12).c_str()), u"12");
}
