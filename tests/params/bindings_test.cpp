// Bindings, their holder, the order of reactions and safe destruction.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/bindings.h"
#include "params/control_holder.h"
#include "params/media_param_t.h"
#include "params/media_rectangle.h"
#include "params/scaled_param.h"
#include "tests/params/param_test_support.h"

namespace tl {
namespace {

// An owner in the usual shape: parameters, then a holder whose bindings call back.
class Layer {
 public:
  Layer() {
    // SetOwner comes before any binding; the test at the end of this file shows that binding
    // without an owner throws.
    holder.SetOwner(*this);
    count.SetValue(7);
    // A scale of 0.5 with no offset: raw 4 derives 2.0, 6 derives 3.0 and 10 derives 5.0.
    zoom.SetScaleAndOffset(0.5f, 0.0f);
    zoom.SetValue(4);
    // The values are set before binding, so BindValue reports count 7 at once, while BindNotify
    // waits for a change.
    BindValue(count, &Layer::OnCount, holder);
    BindNotify(zoom, &Layer::OnZoom, holder);
    BindValue(edges.left, &Layer::OnLeft, holder);
  }
  // A copy takes the values and sets up bindings of its own.
  Layer(const Layer& other) : count(other.count), zoom(other.zoom), edges(other.edges) {
    holder.SetOwner(*this);
    BindValue(count, &Layer::OnCount, holder);
    BindNotify(zoom, &Layer::OnZoom, holder);
    BindValue(edges.left, &Layer::OnLeft, holder);
  }
  Layer& operator=(const Layer&) = delete;

  void OnCount(std::uint32_t value) { log.push_back("count " + std::to_string(value)); }
  void OnZoom() { log.push_back("zoom " + std::to_string(zoom.Derived())); }
  void OnLeft(std::int32_t value) { log.push_back("left " + std::to_string(value)); }

  MediaParamT<std::uint32_t> count;
  UINTSclaleTo<float> zoom;
  MediaRectangle edges;
  std::vector<std::string> log;
  ControlHolder<Layer> holder;  // last: its bindings go before the parameters
};

TEST(ParamsBinding, ValueBindingDeliversAtOnceAndChangeBindingWaits) {
  Layer layer;
  // count was 7 when bound, left 0; the zoom binding has not been called.
  EXPECT_EQ(layer.log, (std::vector<std::string>{"count 7", "left 0"}));

  layer.log.clear();
  // Each of these values equals the current one, so no reaction fires.
  layer.count.SetValue(7);
  layer.zoom.SetValue(4);
  layer.edges.left.SetValue(0);
  EXPECT_TRUE(layer.log.empty());

  // Each SetValue that changes a value reacts at once, so the log follows the order of the calls:
  // zoom 6 × 0.5 gives 3.
  layer.zoom.SetValue(6);
  layer.count.SetValue(8);
  layer.edges.left.SetValue(-3);
  EXPECT_EQ(layer.log, (std::vector<std::string>{"zoom 3.000000", "count 8", "left -3"}));
}

// Records, for each reaction, what the parameter's other controls show at the time.
class Observer {
 public:
  // The observer keeps a pointer to the parameter, so each reaction can read its value and derived
  // byte at that moment.
  explicit Observer(UINTSclaleTo<std::uint8_t>& param) : param_(&param) { holder.SetOwner(*this); }
  void First(std::uint32_t value) { Note("first", value); }
  void Second() { Note("second", param_->Value()); }

  struct Seen {
    std::string who;
    std::uint32_t value;
    std::uint8_t derived;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  std::vector<Seen> seen;
  ControlHolder<Observer> holder;

 private:
  void Note(const std::string& who, std::uint32_t value) { seen.push_back({who, value, param_->Derived()}); }
  UINTSclaleTo<std::uint8_t>* param_;
};

TEST(ParamsBinding, DerivedValueThenBindingsInCreationOrder) {
  UINTSclaleTo<std::uint8_t> alpha;
  // Scale -2.55 with offset 255: raw 100 gives -255 + 255 = 0, the derived byte both reactions
  // expect.
  alpha.SetScaleAndOffset(-2.55f, 255.0f);
  Observer observer(alpha);
  BindValue(alpha, &Observer::First, observer.holder);
  BindNotify(alpha, &Observer::Second, observer.holder);
  // This drops the delivery BindValue makes when it binds, so only reactions to the SetValue below
  // are compared.
  observer.seen.clear();

  alpha.SetValue(100);
  // Both bindings already see the new derived byte.
  const std::vector<Observer::Seen> expected = {{"first", 100, 0}, {"second", 100, 0}};
  EXPECT_EQ(observer.seen, expected);
}

TEST(ParamsBinding, DestroyingTheHolderLeavesOnlyTheEmbeddedControls) {
  MediaParamT<std::int32_t> a;
  MediaParamT<std::int32_t> b;
  // A UINTSclaleTo lists itself among its own controls, as the last check shows.
  UINTSclaleTo<float> c;
  {
    struct Owner {
      void OnA(std::int32_t) {}
      void OnB() {}
      void OnC(std::uint32_t) {}
    } owner;
    ControlHolder<Owner> holder;
    holder.SetOwner(owner);
    BindValue(a, &Owner::OnA, holder);
    BindNotify(b, &Owner::OnB, holder);
    BindValue(c, &Owner::OnC, holder);
    // The holder has three bindings, and a holds only the one made here.
    EXPECT_EQ(holder.Size(), 3u);
    EXPECT_EQ(a.Controls().size(), 1u);
  }
  // Leaving the block destroys the holder, which takes its bindings off a and b; c keeps only
  // itself.
  EXPECT_TRUE(a.Controls().empty());
  EXPECT_TRUE(b.Controls().empty());
  EXPECT_EQ(c.Controls(), (std::vector<MediaControl*>{static_cast<MediaControl*>(&c)}));
}

TEST(ParamsBinding, ParameterDestroyedBeforeItsHolderIsNotTouched) {
  struct Owner {
    void OnValue(std::int32_t) { ++calls; }
    void OnChange() { ++calls; }
    int calls = 0;
  } owner;
  ControlHolder<Owner> holder;
  holder.SetOwner(owner);
  auto param = std::make_unique<MediaParamT<std::int32_t>>();
  auto& value = BindValue(*param, &Owner::OnValue, holder);
  auto& change = BindNotify(*param, &Owner::OnChange, holder);
  // Param() points at the bound parameter for as long as that parameter lives.
  EXPECT_EQ(value.Param(), param.get());

  param.reset();  // the bindings forget it; the holder destroys them later
  EXPECT_EQ(value.Param(), nullptr);
  EXPECT_EQ(change.Param(), nullptr);
  value.Update();             // a detached binding has no value to deliver
  EXPECT_EQ(owner.calls, 1);  // only BindValue's first delivery
}

TEST(ParamsBinding, OwnedOwnerIsDestroyedAfterTheBindings) {
  MediaParamT<std::int32_t> param;
  std::vector<std::size_t> controlsSeenByOwnerDestructor;
  struct Owner {
    // The destructor records how many controls the parameter still has at the moment the owner
    // dies.
    ~Owner() { seen->push_back(param->Controls().size()); }
    void OnChange() {}
    MediaParamT<std::int32_t>* param = nullptr;
    std::vector<std::size_t>* seen = nullptr;
  };
  {
    auto owner = std::make_unique<Owner>();
    owner->param = &param;
    owner->seen = &controlsSeenByOwnerDestructor;
    ControlHolder<Owner> holder;
    // The owner is handed over as a unique_ptr, so the holder owns it and OwnsOwner reports true.
    holder.SetOwner(std::move(owner));
    EXPECT_TRUE(holder.OwnsOwner());
    BindNotify(param, &Owner::OnChange, holder);
    EXPECT_EQ(param.Controls().size(), 1u);
  }
  // The owner was destroyed once, when its binding was already gone.
  EXPECT_EQ(controlsSeenByOwnerDestructor, (std::vector<std::size_t>{0u}));
}

TEST(ParamsBinding, BindingWithoutAnOwnerIsAProgrammingError) {
  struct Owner {
    void OnChange() {}
  };
  ControlHolder<Owner> holder;
  MediaParamT<std::int32_t> param;
  // Binding with no owner throws, and the parameter is left with no control attached.
  EXPECT_THROW(BindNotify(param, &Owner::OnChange, holder), std::logic_error);
  EXPECT_TRUE(param.Controls().empty());
}

TEST(ParamsBinding, ChangeBindingCallsTheOwnersOverride) {
  struct Scene {
    virtual ~Scene() = default;
    virtual void OnSettingsChanged() { reacted = "scene"; }
    std::string reacted;
  };
  struct FlameScene final : Scene {
    void OnSettingsChanged() override { reacted = "flame"; }
  };
  FlameScene scene;
  ControlHolder<Scene> holder;
  holder.SetOwner(scene);
  MediaParamT<std::uint32_t> setting;
  // The binding is made with the base member pointer, yet a call through a pointer to a virtual
  // member dispatches to FlameScene's override.
  BindNotify(setting, &Scene::OnSettingsChanged, holder);
  setting.SetValue(1);
  EXPECT_EQ(scene.reacted, "flame");
}

TEST(ParamsBinding, CopiedOwnerGetsFreshControlsOfItsOwn) {
  // The source lives on the heap so it can be destroyed while the copy is still in use.
  auto source = std::make_unique<Layer>();
  Layer copy(*source);
  EXPECT_EQ(copy.count.Value(), 7u);
  EXPECT_EQ(copy.zoom.Derived(), 2.0f);
  EXPECT_EQ(copy.count.Controls().size(), 1u);
  // The zoom's own embedded control comes first, then the copy's change binding.
  ASSERT_EQ(copy.zoom.Controls().size(), 2u);
  EXPECT_EQ(copy.zoom.Controls()[0], static_cast<MediaControl*>(&copy.zoom));
  EXPECT_EQ(source->count.Controls().size(), 1u);  // copying added nothing to the source

  source->log.clear();
  copy.log.clear();
  // Once the source is gone, the copy's parameters still react through the copy's callbacks: 10 ×
  // 0.5 logs zoom 5.
  source.reset();
  copy.count.SetValue(9);
  copy.zoom.SetValue(10);
  copy.edges.left.SetValue(12);
  EXPECT_EQ(copy.log, (std::vector<std::string>{"count 9", "zoom 5.000000", "left 12"}));
}

}  // namespace
}  // namespace tl
