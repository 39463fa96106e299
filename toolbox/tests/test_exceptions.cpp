// The exception family, the throw path and the execution-context stacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

// Exercises the exception classes, the throwing macros, the per-thread context stacks and the
// stderr report. One table of factories, generated from the class list, drives the checks that run
// over the whole family. The context tests push entries through scoped lifetimes, or directly as
// lasting entries, throw while they are on the stack, and compare the copy the exception carries
// with the thread's own stack after unwinding. Because tests share the stack of the thread they
// run on, each has to leave it empty, and some assert that before they start. The display tests
// swap in their own process queries and restore them afterwards.
std::string U8(const CKString& s) { return s.ToUtf8(); }

// ---------------------------------------------------------------------------
// Identifier codes
// ---------------------------------------------------------------------------
using Factory = KovraException* (*)();

#define KOVRA_TEST_FACTORY(Name)                                                      \
    {#Name, []() -> KovraException* {                                                  \
         return Get##Name(CKString(u"m"), CKString("f.cpp"), 7, CKString(u"F"), nullptr); \
     }},
// The class list expands the macro once per class, so a class added to that list is covered by the
// loops below without touching this test. Each factory returns a raw pointer that the caller must
// own.
const std::map<std::string, Factory> kFactories = {KOVRA_EXCEPTION_CLASSES(KOVRA_TEST_FACTORY)};
#undef KOVRA_TEST_FACTORY

// Pins codes as literals, so renumbering one of these classes fails here even if the new code is
// still unique.
TEST(KovraExceptionFamily, FixedIdentifierCodes) {
    const std::map<std::string, std::string> fixed = {
        {"ExceptionIndexOutOfBounds", "002:000"},
        {"ExceptionUnknownKeyRequest", "016:000"},
        {"ExceptionDuplicateDictionaryIndexEntry", "017:000"},
        {"ExceptionFeatureNotFound", "019:000"},
        {"ExceptionHTTP", "024:004"},
        {"ExceptionInappropriateAttributeId", "027:000"},
        {"ExceptionFromGreaterThanToRange", "060:000"},
        {"ExceptionMaximumSpecialPageItemsExceeded", "070:000"},
        {"ExceptionXMLConstraintFileParseFailed", "077:000"},
        {"ExceptionXMLConstraintVersionMismatch", "078:000"},
    };
    for (const auto& [name, code] : fixed) {
        auto it = kFactories.find(name);
        // The assertion has to stop the test here, since the next line dereferences the iterator.
        ASSERT_NE(it, kFactories.end()) << name;
        std::unique_ptr<KovraException> e(it->second());
        EXPECT_EQ(code, e->GetIdentifierCode()) << name;
    }
}

TEST(KovraExceptionFamily, EveryClassHasItsNameAUniqueCodeAndKeepsItsType) {
    // Seeding the set makes any class that claims 001:000 fail as a duplicate.
    std::set<std::string> codes = {"001:000"};  // KpifParseException's range
    for (const auto& [name, factory] : kFactories) {
        std::unique_ptr<KovraException> e(factory());
        EXPECT_EQ(name, e->GetExceptionName());
        const std::string code = e->GetIdentifierCode();
        // The length is asserted first because the next check indexes the text. A code such as
        // "002:000" has seven characters with the colon at index 3.
        ASSERT_EQ(7u, code.size()) << name;
        EXPECT_EQ(':', code[3]) << name;
        EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code << " of " << name;
        // The user-visible form appends the line the factory was given, so "002:000" becomes
        // "002:000:7".
        EXPECT_EQ(code + ":7", U8(e->GetUserVisibleIdentifier()));
        EXPECT_EQ("m", U8(e->GetMessage()));

        // A clone rethrown is caught as the class itself.
        std::unique_ptr<KovraException> copy(e->Clone());
        // Throwing through a base reference with a plain throw expression would slice the object
        // to KovraException. The name and type checks in the handler prove that Clone and the
        // virtual path through Rethrow keep the derived class.
        try {
            copy->Rethrow();
        } catch (const KovraException& caught) {
            EXPECT_STREQ(e->GetExceptionName(), caught.GetExceptionName());
            const KovraException& original = *e;
            // On a reference to a polymorphic class typeid yields the dynamic type, so this
            // compares the real classes and not the declared base.
            EXPECT_EQ(typeid(original), typeid(caught));
        }
    }
    // This factory takes an extra result code and does not fit the Factory signature, so the class
    // is made by hand and its code is checked against the set filled by the loop.
    std::unique_ptr<KovraComException> com(GetKovraComException(CKString(), CKString(), 0, CKString(), nullptr, 0));
    EXPECT_TRUE(codes.insert(com->GetIdentifierCode()).second);
}

// ---------------------------------------------------------------------------
// The throw path
// ---------------------------------------------------------------------------
namespace outer {
// Gives the throw macro a namespace, a class, a const method and a static template to name, so
// that the recorded function has to be cut out of a longer signature.
struct Thrower {
    [[noreturn]] void Fail(int value) const {
        KOVRA_THROW(ExceptionRegistryRequest, u"request %d failed for %s", value, CKString(u"Key"));
    }
    // The compiler's signature text for a template instance also spells out the template argument,
    // which must not end up in the recorded name.
    template <class T>
    [[noreturn]] static void FailTemplate(T) {
        KOVRA_THROW(ExceptionInvalidArgument, "");
    }
};
}  // namespace outer

TEST(KovraThrow, FormatsTheMessageAndNamesTheQualifiedFunction) {
    try {
        outer::Thrower().Fail(42);
        FAIL();
    } catch (const ExceptionRegistryRequest& e) {
        EXPECT_EQ("request 42 failed for Key", U8(e.GetMessage()));
        EXPECT_EQ("outer::Thrower::Fail", U8(e.GetFunction()));
        // Find gives -1 when there is no match. Only a part of the path is looked for, because
        // __FILE__ may hold directories that depend on the build.
        EXPECT_NE(-1, e.GetSourceFile().Find(u"test_exceptions.cpp"));
        EXPECT_GT(e.GetLine(), 0);
        const std::string what = e.what();
        EXPECT_NE(std::string::npos, what.find("ExceptionRegistryRequest"));
        EXPECT_NE(std::string::npos, what.find("request 42 failed for Key"));
    }
    try {
        outer::Thrower::FailTemplate(1.5);
    } catch (const ExceptionInvalidArgument& e) {
        EXPECT_EQ("outer::Thrower::FailTemplate", U8(e.GetFunction()));
        EXPECT_TRUE(e.GetMessage().IsEmpty());
    }
}

// Feeds signature texts in the styles of GCC and Clang, so both are covered whichever compiler
// builds the test.
TEST(KovraThrow, QualifiedFunctionNamesOfBothCompilers) {
    // The return type, parameter list, trailing qualifiers and "[with ...]" part are dropped.
    // Spaces and commas inside angle brackets must not split the name, as the ns::C<std::map<int,
    // int> >::get case shows. Anonymous namespaces vanish, and both lambda spellings become
    // "<lambda>" after the enclosing function. Operators and destructors keep their full names,
    // including the space in "operator bool" and the parentheses in "operator()".
    const std::pair<const char*, const char*> cases[] = {
        {"void ns::Printer::Open(const CKString&) const", "ns::Printer::Open"},
        {"static CKString KovraUtilities::Format(const char16_t*)", "KovraUtilities::Format"},
        {"std::vector<int> ns::C<std::map<int, int> >::get(int) [with X = int]", "ns::C<std::map<int, int> >::get"},
        {"void {anonymous}::Worker::Run(int)::<lambda()>", "Worker::Run::<lambda>"},
        {"auto (anonymous namespace)::Worker::Run(int)::(anonymous class)::operator()() const",
         "Worker::Run::<lambda>"},
        {"bool Matcher::operator()(int) &&", "Matcher::operator()"},
        {"Matcher::operator bool() const", "Matcher::operator bool"},
        {"Store::~Store()", "Store::~Store"},
        {"int main()", "main"},
    };
    for (const auto& [pretty, expected] : cases) EXPECT_EQ(expected, U8(KovraException::QualifiedFunctionName(pretty)));
    // A null signature gives an empty name and must not be read.
    EXPECT_TRUE(KovraException::QualifiedFunctionName(nullptr).IsEmpty());
}

TEST(KovraThrow, MessageFormatting) {
    // One row has three possible outcomes: an empty message, an exact text, or, when expectEmpty
    // is false and expected is empty, the fixed fallback text.
    struct Case {
        // The throw is wrapped in a callable so that it happens inside the loop's try block and
        // not while the table is being built.
        std::function<void()> throwIt;
        bool expectEmpty;
        std::string expected;  // when not empty and not a fallback
    };
    // The rows mix narrow and wide formats on purpose: a narrow format accepts a wide string for
    // %s, and %ld accepts a plain int. The last two lack arguments or end in a lone percent sign.
    const Case cases[] = {
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, ""); }, true, ""},
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, u""); }, true, ""},
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, "narrow %d/%s", 3, u"wide"); }, false, "narrow 3/wide"},
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, u"%ld items", 5); }, false, "5 items"},
        // Unusable formats do not escape as formatter errors: a fixed text replaces them.
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, u"missing %d %s"); }, false, ""},
        {[] { KOVRA_THROW(ExceptionIndexOutOfBounds, "bad %", 1); }, false, ""},
    };
    for (const auto& c : cases) {
        try {
            c.throwIt();
            FAIL();
        } catch (const ExceptionIndexOutOfBounds& e) {
            if (c.expectEmpty) {
                EXPECT_TRUE(e.GetMessage().IsEmpty()) << U8(e.GetMessage());
            } else if (!c.expected.empty()) {
                EXPECT_EQ(c.expected, U8(e.GetMessage()));
            } else {
                EXPECT_EQ(U8(KovraUtilities::EmptyMessageText()), U8(e.GetMessage()));
                // Without this check the comparison above would also pass if the fallback text
                // itself were empty.
                EXPECT_FALSE(e.GetMessage().IsEmpty());
            }
        } catch (...) {
            // Lands here if something other than the requested class leaves the macro, such as an
            // error raised by the formatter.
            ADD_FAILURE() << "unexpected exception kind";
        }
    }
}

TEST(KovraThrow, ComAndParseExceptionsCarryTheirCodes) {
    try {
        // The constant is above the largest int32_t, so the cast is needed to carry the same 32
        // bits as a negative value.
        KOVRA_THROW_COM(static_cast<int32_t>(0x80070057), "bad argument %d", 2);
    } catch (const KovraComException& e) {
        EXPECT_EQ(static_cast<int32_t>(0x80070057), e.GetHresult());
        EXPECT_EQ("bad argument 2", U8(e.GetMessage()));
        EXPECT_STREQ("KovraComException", e.GetExceptionName());
        std::unique_ptr<KovraException> copy(e.Clone());
        // The cast to a reference throws std::bad_cast if the clone has lost its derived type, so
        // this checks both the class and the code it carries.
        EXPECT_EQ(e.GetHresult(), dynamic_cast<KovraComException&>(*copy).GetHresult());
    }
    try {
        KOVRA_THROW_KPIF(25, u"");
    } catch (const KpifParseException& e) {
        // The parse code forms the second half of the identifier, padded with zeros to three
        // digits: 25 becomes "025".
        EXPECT_STREQ("001:025", e.GetIdentifierCode());
        EXPECT_EQ(25, e.GetParseCode());
        // A plain copy, unlike Clone, goes through the copy constructor, which has to bring the
        // identifier text along too.
        KpifParseException copy = e;
        EXPECT_STREQ("001:025", copy.GetIdentifierCode());
    }
    std::unique_ptr<KpifParseException> big(GetKpifParseException(CKString(), CKString(), 0, CKString(), nullptr, 65535));
    // Three digits is a minimum width: 65535 is written with all five digits and not cut.
    EXPECT_STREQ("001:65535", big->GetIdentifierCode());
}

// ---------------------------------------------------------------------------
// Execution contexts
// ---------------------------------------------------------------------------
[[noreturn]] void ThrowInsideTwoContexts() {
    // Uses the long constructor with file, function and line, while the inner context has only an
    // identifier and a message. The dump checks of the caller depend on that difference.
    ExecutionContextLifetime outerContext(new BasicExecutionContext(ECIE_CREATE_PTPROVIDER, CKString(__FILE__),
                                                                    CKString(u"Provider::Create"), __LINE__, false,
                                                                    CKString(u"outer")));
    ExecutionContextLifetime innerContext(
        new BasicExecutionContext(ECIE_KPIF_TRANSLATOR, CKString(u"inner")));
    // The exception has to copy the stack while both lifetimes are alive, because unwinding out of
    // this function destroys them, the inner one first.
    KOVRA_THROW(ExceptionFeatureNotFound, "");
}

TEST(ExecutionContexts, ExceptionsCarryTheStackAndUnwindingPopsIt) {
    const ExecutionContextStack& stack = CurrentExecutionContextStack();
    // An entry left behind by an earlier test would shift the indexes and sizes checked below.
    ASSERT_TRUE(stack.IsEmpty());
    try {
        ThrowInsideTwoContexts();
    } catch (const KovraException& e) {
        // The scopes have ended: the thread's stack is empty again ...
        EXPECT_TRUE(stack.IsEmpty());
        // ... and the exception still has its own copy, outermost first.
        const ExecutionContextStack& carried = e.GetExecutionContextStack();
        ASSERT_EQ(2u, carried.GetSize());
        EXPECT_EQ(ECIE_CREATE_PTPROVIDER, carried.GetAt(0).GetContextId());
        EXPECT_EQ(ECIE_KPIF_TRANSLATOR, carried.GetMostRecentContext());
        // Succeeds only if the carried entry is still a BasicExecutionContext and was not reduced
        // to its base.
        const auto& first = dynamic_cast<const BasicExecutionContext&>(carried.GetAt(0));
        EXPECT_EQ("Provider::Create", U8(first.GetFunction()));
        EXPECT_EQ("outer", U8(first.GetMessage()));
        const std::string dump = U8(carried.GetDumpDisplayString(true));
        EXPECT_NE(std::string::npos, dump.find("ECIE_CREATE_PTPROVIDER (31514) Provider::Create"));
        // With no function or location, the colon and message follow the number directly.
        EXPECT_NE(std::string::npos, dump.find("ECIE_KPIF_TRANSLATOR (31636): inner"));
        // Two entries have indexes 0 and 1, so 2 is the first one out of range and raises the
        // library's own exception.
        EXPECT_THROW(carried.GetAt(2), ExceptionIndexOutOfBounds);

        // The copy travels with the exception to another thread.
        std::exception_ptr ep = std::current_exception();
        // The exception pointer is captured by value, which keeps the exception alive for the
        // thread. The new thread starts with an empty stack, so the two entries it sees can only
        // come from the exception.
        std::thread([ep] {
            EXPECT_TRUE(CurrentExecutionContextStack().IsEmpty());
            try {
                std::rethrow_exception(ep);
            } catch (const KovraException& again) {
                EXPECT_EQ(2u, again.GetExecutionContextStack().GetSize());
                EXPECT_NE(std::string::npos, U8(again.GetDumpDisplayString(false)).find("ECIE_KPIF_TRANSLATOR"));
            }
        }).join();
    }
}

TEST(ExecutionContexts, NestedLifetimesAndOutOfOrderEnd) {
    ExecutionContextStack& stack = CurrentExecutionContextStack();
    {
        ExecutionContextLifetime a(new BasicExecutionContext(31501, CKString()));
        {
            ExecutionContextLifetime b(std::make_unique<BasicExecutionContext>(31502, CKString()));
            EXPECT_EQ(2u, stack.GetSize());
            EXPECT_EQ(31502, stack.GetMostRecentContext());
        }
        EXPECT_EQ(31501, stack.GetMostRecentContext());

        // A lifetime that ends out of order removes its own context, not another's.
        auto x = std::make_unique<ExecutionContextLifetime>(new BasicExecutionContext(31503, CKString()));
        auto y = std::make_unique<ExecutionContextLifetime>(new BasicExecutionContext(31504, CKString()));
        // The stack holds 31501, 31503, 31504 at this point. Removing 31503 from the middle leaves
        // 31504 on top, whereas a plain pop would have taken 31504 off.
        x.reset();
        EXPECT_EQ(31504, stack.GetMostRecentContext());
        y.reset();
        EXPECT_EQ(31501, stack.GetMostRecentContext());
        // The cast picks the raw-pointer constructor, as a bare nullptr would also fit the
        // smart-pointer ones. A null context pushes nothing, so its end must remove nothing
        // either.
        ExecutionContextLifetime none(static_cast<ExecutionContextBase*>(nullptr));
        EXPECT_EQ(1u, stack.GetSize());
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(ECIE_NOT_SPECIFIED, stack.GetMostRecentContext());
    // The free accessor hands out the same stack, as the factories take it.
    EXPECT_EQ(&stack, GetExecutionContextStack());
    EXPECT_EQ(GetExecutionContextStack(), KovraException::GetThreadContextStack());
}

// A context made once and opened by every pass through one place: nested
// passes stack it twice, the exception carries it with the same text as a
// context made for the pass, and every scope's end removes its own entry.
[[noreturn]] void ThrowThroughOnePlaceTwice(int depth) {
    // Built on the first pass only and kept until the program ends, so later passes push the same
    // object.
    static const std::shared_ptr<const ExecutionContextBase> place = std::make_shared<const BasicExecutionContext>(
        ECIE_CREATE_PTPROVIDER, CKString(__FILE__), CKString(u"Provider::Create"), 7, false, CKString(u"outer"));
    ExecutionContextLifetime context(place);
    // Compares addresses: the stack refers to the shared object itself and not to a copy.
    EXPECT_EQ(place.get(), CurrentExecutionContextStack().GetTop());
    // With depth 2 the function enters itself once and throws at depth 1, so two entries for the
    // same object are on the stack at the throw.
    if (depth > 1)
        ThrowThroughOnePlaceTwice(depth - 1);
    KOVRA_THROW(ExceptionFeatureNotFound, "");
}

TEST(ExecutionContexts, ASharedContextOfOnePlace) {
    const ExecutionContextStack& stack = CurrentExecutionContextStack();
    ASSERT_TRUE(stack.IsEmpty());
    const BasicExecutionContext fresh(ECIE_CREATE_PTPROVIDER, CKString(__FILE__), CKString(u"Provider::Create"), 7,
                                      false, CKString(u"outer"));
    // The second round shows that unwinding the first left the shared context usable.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            ThrowThroughOnePlaceTwice(2);
        } catch (const KovraException& e) {
            EXPECT_TRUE(stack.IsEmpty());
            const ExecutionContextStack& carried = e.GetExecutionContextStack();
            ASSERT_EQ(2u, carried.GetSize());
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_TRUE(carried.GetAt(i).IsEqual(fresh));
                EXPECT_EQ(U8(fresh.GetDumpDisplayString(true)), U8(carried.GetAt(i).GetDumpDisplayString(true)));
            }
        }
    }
    {
        ExecutionContextLifetime outer(new BasicExecutionContext(31501, CKString()));
        auto shared = std::make_shared<const BasicExecutionContext>(31502, CKString());
        auto first = std::make_unique<ExecutionContextLifetime>(shared);
        {
            ExecutionContextLifetime second(shared);
            EXPECT_EQ(3u, stack.GetSize());
            // The stack is 31501, 31502, 31502, the last two being the same object. Ending the
            // older lifetime takes off one of them and leaves the other for the lifetime that is
            // still open.
            first.reset();
            EXPECT_EQ(2u, stack.GetSize());
            EXPECT_EQ(31502, stack.GetMostRecentContext());
        }
        EXPECT_EQ(31501, stack.GetMostRecentContext());
        // Braces are needed: with parentheses this line would declare a function. An empty shared
        // pointer pushes nothing, just like the null raw pointer.
        ExecutionContextLifetime none{std::shared_ptr<const ExecutionContextBase>()};
        EXPECT_EQ(1u, stack.GetSize());
    }
    EXPECT_TRUE(stack.IsEmpty());
}

// A context that outlives every stack goes on without an owner: exceptions
// carry it as any other, and taking it off out of order takes off that one.
TEST(ExecutionContexts, ALastingContextOnTheStack) {
    ExecutionContextStack& stack = CurrentExecutionContextStack();
    ASSERT_TRUE(stack.IsEmpty());
    // Static because the stack and any exception thrown meanwhile refer to this very object
    // without owning it.
    static const BasicExecutionContext lasting(31502, CKString(u"lasting"));
    // A local is enough here, since it is taken off the stack before the test returns and nothing
    // is thrown while it is on it.
    const BasicExecutionContext other(31503, CKString(u"other"));
    stack.PushLasting(lasting);
    EXPECT_EQ(31502, stack.GetMostRecentContext());
    try {
        KOVRA_THROW(ExceptionInvalidArgument, u"inside");
    } catch (const KovraException& e) {
        const ExecutionContextStack& carried = e.GetExecutionContextStack();
        ASSERT_EQ(1u, carried.GetSize());
        // Same address, so the exception's stack copies the reference to a lasting context and not
        // the context.
        EXPECT_EQ(&lasting, &carried.GetAt(0));
    }
    stack.RemoveLasting(lasting);
    EXPECT_TRUE(stack.IsEmpty());
    // Out of order: under another lasting context, each comes off where it is.
    stack.PushLasting(lasting);
    stack.PushLasting(other);
    // From 31502, 31503 this removes the lower entry, so the size drops to 1 while the most recent
    // context stays 31503.
    stack.RemoveLasting(lasting);
    ASSERT_EQ(1u, stack.GetSize());
    EXPECT_EQ(31503, stack.GetMostRecentContext());
    stack.RemoveLasting(lasting);  // no longer there: nothing happens
    EXPECT_EQ(1u, stack.GetSize());
    stack.RemoveLasting(other);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(ExecutionContexts, DumpTextAndOrder) {
    BasicExecutionContext full(ECIE_CREATE_PTPROVIDER, CKString("/src/provider/Create.cpp"),
                               CKString(u"KovraPtProvider::Create"), 42, false, CKString(u"queue Office"));
    EXPECT_EQ(U8(full.GetDumpDisplayString(false)), "ECIE_CREATE_PTPROVIDER (31514) KovraPtProvider::Create: queue Office");
    // Asking for the location adds the file's base name and the line in brackets:
    // "/src/provider/Create.cpp" and 42 give "[Create.cpp:42]".
    EXPECT_EQ(U8(full.GetDumpDisplayString(true)),
              "ECIE_CREATE_PTPROVIDER (31514) KovraPtProvider::Create [Create.cpp:42]: queue Office");
    // Without function, file or message only the name and number remain, even though the location
    // is requested. The number 31501 also exists among the other contexts under a different name,
    // so each family needs its own name lookup.
    BasicConstraintExecutionContext constraint(CECIE_ADD_DI_COMMON_CONSTRAINTS, CKString());
    EXPECT_EQ(U8(constraint.GetDumpDisplayString(true)), "CECIE_ADD_DI_COMMON_CONSTRAINTS (31501)");

    // Order: identifier first, then function, file, line, flag and message.
    BasicExecutionContext later(ECIE_CREATE_PTPROVIDER, CKString("/src/provider/Create.cpp"),
                                CKString(u"KovraPtProvider::Create"), 43, false, CKString(u"queue Office"));
    // Its message "zzz" sorts after "queue Office", but 31501 is below 31514 and the identifier
    // decides first.
    BasicExecutionContext lowerId(ECIE_OEMDM_CONVERT, CKString(u"zzz"));
    EXPECT_TRUE(full.LessThan(later));
    EXPECT_FALSE(later.LessThan(full));
    EXPECT_TRUE(lowerId.LessThan(full));
    EXPECT_FALSE(full.IsEqual(later));
    std::unique_ptr<ExecutionContextBase> copy(full.Clone());
    EXPECT_NE(dynamic_cast<BasicExecutionContext*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->IsEqual(full));
    // Equal contexts must not be less than each other, or the order would be unusable for sorted
    // containers.
    EXPECT_FALSE(copy->LessThan(full));
    // A negative line is kept as 0.
    EXPECT_EQ(0u, BasicExecutionContext(31501, CKString(), CKString(), -3, false, CKString()).GetLine());
}

TEST(ExceptionThrowSupport, ExceptionDebugHookIsSwitchedOff) {
    EXPECT_FALSE(KovraException::AllowForExceptionDebug("ExceptionIndexOutOfBounds",
                                                        u"*Throwing* ExceptionIndexOutOfBounds: %s", CKString(),
                                                        CKString("f.cpp"), 1, CKString(u"F"), false, nullptr, 0));
    // The second overload takes a finished text where the first takes a format. Here it also gets
    // a real stack and all bits set, and the answer must still be false.
    EXPECT_FALSE(KovraException::AllowForExceptionDebug("ExceptionIndexOutOfBounds",
                                                        CKString(u"*Throwing* ExceptionIndexOutOfBounds: "),
                                                        CKString("f.cpp"), 1, CKString(u"F"), false,
                                                        GetExecutionContextStack(), ~0ull));
}

TEST(ExecutionContexts, DebugNamesAndValidity) {
    // Identifiers with no name, such as 31515 between two known neighbours or 0 far outside the
    // range, give "UNKNOWN!" and not a null pointer.
    const std::pair<int, const char*> names[] = {
        {31501, "ECIE_OEMDM_CONVERT"},
        {31514, "ECIE_CREATE_PTPROVIDER"},
        {31553, "ECIE_UNDO_LAST_TRANSACTION"},
        {31581, "ECIE_IMPORT_CBR_XML_DATA"},
        {31637, "ECIE_FEATURE_VALUE_CHANGES_DUE_TO_SUPPORTED_FEATURE_CHANGES"},
        {31651, "ECIE_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT"},
        {31516, "ECIE_WORKFLOW_INSTANTIATE_DATAMODEL"},
        {31559, "ECIE_WORKFLOW_IMPORT_DEVMODE_DOCUMENT_SETTINGS"},
        {31562, "ECIE_WORKFLOW_EXPORT_ADMIN_DEVICE_DEFAULTS"},
        {31568, "ECIE_WORKFLOW_IMPORT_ADMIN_DOCUMENT_DEFAULTS"},
        {31639, "ECIE_IMPORT_SETTINGS_NOTIFY_SECOND_PASS"},
        {31640, "ECIE_SENDING_DEFERRED_NOTIFICATIONS_FROM_EARLIER_CHANGES"},
        {31500, "ECIE_NOT_SPECIFIED"},
        {31509, "ECIE_UPGRADE_PRINTER"},
        {31515, "UNKNOWN!"},
        {0, "UNKNOWN!"},
    };
    for (const auto& [id, name] : names) EXPECT_STREQ(name, GetExecutionContextIdDebugName(id)) << id;
    EXPECT_STREQ("CECIE_ADD_DI_HALV_CONSTRAINTS", GetConstraintExecutionContextIdDebugName(31502));
    // The end marker 31504 has a name but is not a valid context: the valid identifiers run from
    // 31500 to 31503, as the checks below show on both sides of each limit.
    EXPECT_STREQ("CECIE_NO_MORE_ENUMS", GetConstraintExecutionContextIdDebugName(31504));
    EXPECT_STREQ("UNKNOWN!", GetConstraintExecutionContextIdDebugName(31505));
    EXPECT_TRUE(ConstraintExecutionContextBase::AssertValidContextIdType(31500));
    EXPECT_TRUE(ConstraintExecutionContextBase::AssertValidContextIdType(31503));
    EXPECT_FALSE(ConstraintExecutionContextBase::AssertValidContextIdType(31504));
    EXPECT_FALSE(ConstraintExecutionContextBase::AssertValidContextIdType(31499));
}

TEST(ConstraintExecutionContexts, StackOfTheThread) {
    ConstraintExecutionContextStack& stack = CurrentConstraintExecutionContextStack();
    EXPECT_EQ(CECIE_NOT_SPECIFIED, stack.GetMostRecentContext());

    BasicConstraintExecutionContext shortForm(CECIE_ADD_DI_LUMTAR_CONSTRAINTS, CKString(u"msg"));
    EXPECT_TRUE(shortForm.GetSourceFile().IsEmpty());
    EXPECT_TRUE(shortForm.GetFunction().IsEmpty());
    EXPECT_EQ(0u, shortForm.GetLine());
    EXPECT_FALSE(shortForm.IsLocationEmbeddedInMessage());
    std::unique_ptr<ConstraintExecutionContextBase> clone(shortForm.Clone());
    EXPECT_TRUE(clone->IsEqual(shortForm));
    BasicConstraintExecutionContext full(CECIE_ADD_DI_LUMTAR_CONSTRAINTS, CKString("file.cpp"), CKString(u"Fn"), 12,
                                         true, CKString(u"msg"));
    EXPECT_FALSE(full.IsEqual(shortForm));
    // Unequal contexts must be ordered in exactly one direction. The test does not fix which one
    // comes first.
    EXPECT_TRUE(shortForm.LessThan(full) != full.LessThan(shortForm));

    try {
        // One lifetime takes a unique_ptr and the next a raw pointer, so both constructors are
        // covered on this stack type.
        ConstraintExecutionContextLifetime common(
            std::unique_ptr<ConstraintExecutionContextBase>(new BasicConstraintExecutionContext(
                CECIE_ADD_DI_COMMON_CONSTRAINTS, CKString(__FILE__), CKString(u"AddCommon"), __LINE__, false,
                CKString(""))));
        ConstraintExecutionContextLifetime family(
            new BasicConstraintExecutionContext(CECIE_ADD_DI_HALV_CONSTRAINTS, CKString()));
        EXPECT_EQ(CECIE_ADD_DI_HALV_CONSTRAINTS, stack.GetMostRecentContext());
        EXPECT_EQ(family.GetContext(), stack.GetTop());
        // Another thread has a stack of its own.
        std::thread([] {
            EXPECT_EQ(CECIE_NOT_SPECIFIED, CurrentConstraintExecutionContextStack().GetMostRecentContext());
        }).join();
        // Leaves the scope by an exception, so the emptiness checked after the handler comes from
        // unwinding both lifetimes.
        KOVRA_THROW(ExceptionUnhandledSyntax, "");
    } catch (const ExceptionUnhandledSyntax&) {
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(CECIE_NOT_SPECIFIED, stack.GetMostRecentContext());
    // A lifetime ending on an empty stack pops nothing.
    stack.Pop();
    EXPECT_TRUE(stack.IsEmpty());
}

// ---------------------------------------------------------------------------
// DisplayExceptionMessage
// ---------------------------------------------------------------------------
bool g_interactive = false;
bool g_spooler = false;

// Installs queries answered by the two flags for each test and clears both in TearDown, so the
// replaced answers do not reach other tests. Show runs one display with stderr captured and
// returns what was written.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        KovraException::SetInteractivityQuery([] { return g_interactive; });
        KovraException::SetProcessRoleQuery([] { return g_spooler; });
    }
    void TearDown() override {
        KovraException::SetInteractivityQuery(nullptr);
        KovraException::SetProcessRoleQuery(nullptr);
        g_interactive = g_spooler = false;
    }
    static std::string Show(bool force, bool suppress, const std::exception* e) {
        ::testing::internal::CaptureStderr();
        KovraException::DisplayExceptionMessage(force, suppress, e, CKString(__FILE__), 99, CKString(u"Caller::Run"),
                                                KovraException::GetThreadContextStack(), nullptr,
                                                CKString(u"Title"), CKString(u"Text"));
        // Ends the capture begun above. GoogleTest allows one stderr capture at a time, so the two
        // calls must stay paired.
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(DisplayTest, SilentUnlessInteractiveAndNotSpoolerOrForced) {
    std::unique_ptr<ExceptionPrinterFailure> e(
        GetExceptionPrinterFailure(CKString(u"queue gone"), CKString("p.cpp"), 5, CKString(u"Printer::Open"), nullptr));
    struct Case {
        bool interactive, spooler, force, suppress, shown;
    };
    // Read each row as interactive, spooler, force, suppress and the expected result.
    const Case cases[] = {
        {false, false, false, false, false},  // no terminal, no display
        {true, true, false, false, false},    // spooler or filter pipeline
        {true, false, false, true, false},    // suppressed
        {true, false, false, false, true},
        {false, false, true, false, true},    // forced
        {false, false, true, true, false},    // suppression wins over force
    };
    for (const auto& c : cases) {
        g_interactive = c.interactive;
        g_spooler = c.spooler;
        const std::string out = Show(c.force, c.suppress, e.get());
        if (!c.shown) {
            EXPECT_EQ("", out);
        } else {
            // A single newline means the whole report is one line.
            EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
            EXPECT_NE(std::string::npos, out.find("queue gone")) << out;
            EXPECT_NE(std::string::npos, out.find("230:000:5")) << out;
            EXPECT_NE(std::string::npos, out.find("Caller::Run")) << out;
        }
    }
}

TEST_F(DisplayTest, OutOfMemoryIsAlwaysShownAndNothingThrows) {
    std::bad_alloc oom;
    // Neither interactive nor forced, and suppressed as well: for any other exception this
    // combination stays silent.
    const std::string out = Show(false, true, &oom);
    EXPECT_NE(std::string::npos, out.find(CKString(KovraException::kOutOfMemoryText).ToUtf8()));

    g_interactive = true;
    std::runtime_error other("plain failure\nsecond line");
    const std::string plain = Show(false, false, &other);
    // The exception text contains a newline of its own, yet only the one ending the report may be
    // written.
    EXPECT_EQ(1, std::count(plain.begin(), plain.end(), '\n'));
    EXPECT_NE(std::string::npos, plain.find("plain failure"));
    // A null exception pointer is reported with a general text and not dereferenced.
    EXPECT_NE(std::string::npos, Show(false, false, nullptr).find("unknown"));

    // A throwing role query must not escape.
    KovraException::SetProcessRoleQuery([]() -> bool { throw std::runtime_error("no role"); });
    // The session still counts as interactive, so the same exception would be shown if the role
    // were known. A failing query leads to silence, and TearDown removes it again.
    EXPECT_EQ("", Show(false, false, &other));
}

}  // namespace
