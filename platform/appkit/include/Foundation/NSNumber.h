#pragma once
// A number object that remembers whether it holds an integer, a float, a
// double or a boolean.
#include <Foundation/NSObject.h>
#include <cstdint>

class NSNumber : public NSObject {
 public:
  enum class Kind : uint8_t { Bool, Int, Float, Double };

  static std::shared_ptr<NSNumber> numberWithBool(bool v);
  static std::shared_ptr<NSNumber> numberWithInt(int v);
  static std::shared_ptr<NSNumber> numberWithLongLong(long long v);
  static std::shared_ptr<NSNumber> numberWithFloat(float v);
  static std::shared_ptr<NSNumber> numberWithDouble(double v);

  NSNumber(Kind kind, long long integer, double real) : kind_(kind), integer_(integer), real_(real) {}

  Kind kind() const { return kind_; }
  bool boolValue() const;
  int intValue() const;
  long long longLongValue() const;
  float floatValue() const;
  double doubleValue() const;
  // The default number-to-string form: integers in decimal, floats with up
  // to 7 significant digits, doubles with up to 15 ("0.5", "120", "0.1").
  std::string stringValue() const;
  std::string description() const override { return stringValue(); }
  bool isEqual(const NSObject* other) const override;

 private:
  Kind kind_;
  long long integer_;
  double real_;
};
