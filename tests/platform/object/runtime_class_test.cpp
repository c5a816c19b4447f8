// Run-time classes of the object root alone (no window framework): names, sizes,
// dynamic creation, kind tests and the class an object reports.

#include <gtest/gtest.h>

#include <memory>

#include "platform/object/cobject.h"

namespace {

class Shape : public CObject {
  public:
    int sides = 0;
};

class Square : public Shape {
  public:
    // The value 4 differs from Shape's 0, so a test can see that this constructor ran.
    Square() { sides = 4; }
    double edge = 1.0;
};

class Abstract : public CObject {
  public:
    // Being pure, this keeps the class from being created, by its record or otherwise.
    virtual int value() const = 0;
};

class NeedsArgument : public CObject {
  public:
    explicit NeedsArgument(int v) : v(v) {}
    int v;
};

// Must not be passed to runtimeClass<T>() in this program: the last test relies on its having no
// record.
class NeverNamed : public Shape {};

TEST(RuntimeClassRecords, NameSizeAndCreation) {
    const CRuntimeClass* square = runtimeClass<Square>();
    EXPECT_STREQ(square->m_lpszClassName, "Square") << "the class's own name, no namespace";
    EXPECT_EQ(square->m_nObjectSize, static_cast<int>(sizeof(Square)));
    // Records are compared by address, so a second one for the same class would break this.
    EXPECT_EQ(runtimeClass<Square>(), square) << "one record per class";

    // The caller owns what CreateObject returns.
    std::unique_ptr<CObject> made(square->CreateObject());
    ASSERT_NE(made, nullptr);
    auto* asSquare = dynamic_cast<Square*>(made.get());
    ASSERT_NE(asSquare, nullptr);
    EXPECT_EQ(asSquare->sides, 4) << "made with its default constructor";

    EXPECT_EQ(runtimeClass<Abstract>()->CreateObject(), nullptr) << "abstract";
    EXPECT_EQ(runtimeClass<NeedsArgument>()->CreateObject(), nullptr) << "no default constructor";
}

TEST(RuntimeClassRecords, KindFollowsTheWholeHierarchy) {
    Square square;
    Shape shape;
    EXPECT_TRUE(square.IsKindOf(runtimeClass<Square>()));
    EXPECT_TRUE(square.IsKindOf(runtimeClass<Shape>()));
    EXPECT_TRUE(square.IsKindOf(runtimeClass<CObject>()));
    EXPECT_FALSE(shape.IsKindOf(runtimeClass<Square>()));
    EXPECT_FALSE(square.IsKindOf(runtimeClass<Abstract>()));
    // A null class gives false rather than a crash.
    EXPECT_FALSE(square.IsKindOf(nullptr));

    // The record alone knows itself and the root, nothing between.
    EXPECT_TRUE(runtimeClass<Square>()->IsDerivedFrom(runtimeClass<Square>()));
    EXPECT_TRUE(runtimeClass<Square>()->IsDerivedFrom(runtimeClass<CObject>()));
}

TEST(RuntimeClassRecords, AnObjectReportsItsClassOnceTheClassWasNamed) {
    // Called only for its effect. The comparison below names Shape as well, but C++ does not fix
    // which argument is evaluated first, so the record has to exist by then.
    runtimeClass<Shape>();
    NeverNamed unnamed;
    Shape shape;
    EXPECT_EQ(shape.GetRuntimeClass(), runtimeClass<Shape>());
    // Shape, its base, has been named by now, yet the answer is the root and not the nearest named
    // base.
    EXPECT_EQ(unnamed.GetRuntimeClass(), runtimeClass<CObject>())
        << "a class never named through runtimeClass<T>() reports the root";
}

}  // namespace
