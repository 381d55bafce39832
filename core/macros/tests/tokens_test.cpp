// The token model's storage: texts in the object or shared on the heap,
// streams shared by their copies until one of them changes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "zuk/tokens.hpp"

namespace zuk {
namespace {

TEST(TokenText, HoldsAnyTextOnEitherSideOfTheInlineLimit) {
  for (size_t n : {0, 1, 14, 15, 16, 17, 200}) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    SCOPED_TRACE(n);
    TokenText t(s);
    EXPECT_EQ(t.size(), n);
    EXPECT_EQ(t.view(), s);
    EXPECT_TRUE(t == s && t == s.c_str() && t == std::string_view(s));
    EXPECT_EQ(t.empty(), n == 0);

    // Copies read the same and outlive the original; a moved-from text is empty.
    auto* original = new TokenText(s);
    TokenText copy(*original);
    TokenText assigned;
    assigned = *original;
    delete original;
    EXPECT_EQ(copy, s);
    EXPECT_EQ(assigned, s);
    TokenText moved(std::move(copy));
    EXPECT_EQ(moved, s);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): documented state
    assigned = TokenText("x");
    EXPECT_EQ(assigned, "x");
    EXPECT_EQ(moved, s);
  }
}

TEST(TokenText, ReadsLikeAString) {
  TokenText t("r#match_and_then_some");
  EXPECT_EQ("<" + t + ">", "<r#match_and_then_some>");
  EXPECT_EQ(t + std::string("!"), "r#match_and_then_some!");
  EXPECT_EQ(t.substr(2, 5), "match");
  EXPECT_EQ(t.find('_'), 7u);
  EXPECT_TRUE(t.starts_with("r#") && t.ends_with("some"));
  std::string s = t;
  EXPECT_EQ(s, t);
  EXPECT_LT(TokenText("a"), "b");
  Ident raw{TokenText("r#fn"), Span{}};
  EXPECT_TRUE(raw.is_raw());
  EXPECT_EQ(raw.name(), "fn");
}

TokenStream idents(std::initializer_list<const char*> names) {
  TokenStream s;
  for (const char* n : names) s.push(make_ident(n));
  return s;
}

std::string text(const TokenStream& s) { return s.to_string(); }

TEST(TokenStream, CopiesShareUntilOneChanges) {
  TokenStream a = idents({"a", "b"});
  TokenStream b = a;
  b.push(make_ident("c"));
  EXPECT_EQ(text(a), "a b");
  EXPECT_EQ(text(b), "a b c");

  TokenStream c = a;
  std::get<Ident>(c[0]).text = "z";
  EXPECT_EQ(text(a), "a b");
  EXPECT_EQ(text(c), "z b");

  // A group's stream travels with its tree: changing the copy's leaves the
  // original's alone.
  TokenStream outer;
  outer.push(make_group(Delimiter::Bracket, a));
  TokenStream copy = outer;
  std::get<Group>(copy[0]).stream.push(make_ident("d"));
  EXPECT_EQ(text(outer), "[a b]");
  EXPECT_EQ(text(copy), "[a b d]");
  EXPECT_EQ(text(a), "a b");
}

TEST(TokenStream, AppendsFromItselfAndFromInsideItself) {
  TokenStream s = idents({"a", "b", "c"});
  s.append(s, 0, 2);
  EXPECT_EQ(text(s), "a b c a b");
  s.append(s);
  EXPECT_EQ(text(s), "a b c a b a b c a b");

  // The source is a group's stream inside the stream being appended to:
  // growing the stream must not lose it.
  TokenStream t;
  t.push(make_group(Delimiter::Parenthesis, idents({"x", "y", "z"})));
  for (int i = 0; i < 5; ++i) t.append(t[0].group()->stream, 1, 3);
  EXPECT_EQ(text(t), "(x y z) y z y z y z y z y z");

  TokenStream shared = idents({"p", "q"});
  TokenStream keep = shared;
  TokenStream target = idents({"o"});
  target.append(std::move(shared));
  EXPECT_EQ(text(target), "o p q");
  EXPECT_EQ(text(keep), "p q");

  TokenStream empty;
  empty.append(keep, 0, keep.size());
  empty.append(keep, 1, 1);
  EXPECT_EQ(text(empty), "p q");
}

TEST(TokenStream, GrowsPieceByPieceKeepingEveryTree) {
  TokenStream s;
  TokenStream two = idents({"a", "bcdefghijklmnopqrstuvwxyz"});
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    if (i % 2) {
      s.push(make_punct(',', Spacing::Alone));
      want += ", ";
    } else {
      s.append(two, 0, 2);
      want += "a bcdefghijklmnopqrstuvwxyz ";
    }
  }
  ASSERT_EQ(s.size(), 2500u * 2 + 2500u);
  want.pop_back();
  EXPECT_EQ(text(s), want);
  std::vector<TokenTree> trees(s.begin(), s.end());
  EXPECT_EQ(text(TokenStream(std::move(trees))), want);
}

}  // namespace
}  // namespace zuk
