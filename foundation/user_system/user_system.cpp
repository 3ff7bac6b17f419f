/*
 * Connects static calls such as User, Login and Inventory to the one provider held by Instance. A
 * provider must be selected before Instance::Setup, which locks the choice, waits for the
 * provider's Init and then runs the ready handlers. Later calls forward to that provider, and the
 * optional services are looked up on it by dynamic_cast at each call. Inventory, friend and alert
 * changes read the whole list, edit a copy and save it back.
 */
#include "foundation/user_system/user_system.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/core/clock.h"
#include "engine/core/debug.h"
#include "foundation/user_system/player_prefs_user_provider.h"

namespace Tessary::UserSystem {

// Ids are shared by all lists and start at 1, which leaves 0 free to mean "nothing registered" in
// Connection::AddOnReady.
std::atomic<int> HandlerList::nextId_{1};

// Published lists are never edited: each change copies the current list, alters the copy and swaps
// it in. If another thread swapped first, the exchange loads the newer list into cur and the loop
// starts again from that.
int HandlerList::Add(Handler h) {
    const int id = nextId_.fetch_add(1);
    auto cur = list_.load();
    for (;;) {
        auto next = std::make_shared<List>(*cur);
        // h is copied rather than moved because a failed exchange needs it again.
        next->push_back({id, h});
        if (list_.compare_exchange_weak(cur, std::shared_ptr<const List>(std::move(next)))) return id;
    }
}

// An unknown id removes nothing, so removing twice is harmless.
void HandlerList::Remove(int id) {
    auto cur = list_.load();
    for (;;) {
        auto next = std::make_shared<List>(*cur);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        if (list_.compare_exchange_weak(cur, std::shared_ptr<const List>(std::move(next)))) return;
    }
}

void HandlerList::Clear() { list_.store(std::make_shared<const List>()); }
bool HandlerList::Empty() const { return list_.load()->empty(); }

void HandlerList::Invoke() const {
    // The snapshot keeps the list alive while handlers run. A handler may therefore add or remove
    // handlers, and the change shows at the next Invoke.
    auto snapshot = list_.load();
    for (const auto& e : *snapshot) e.fn();
}

// ---------------------------------------------------------------- Instance

void Instance::SetUserProvider(std::shared_ptr<IUserProvider> userProvider) {
    // The provider may be replaced freely until Setup sets _blockProvider.
    if (_blockProvider) throw std::logic_error("User Provider is already defined");
    UserProvider = std::move(userProvider);
}

bool Instance::WasInitialized() { return ReadyForClients(); }

eng::Task<void> Instance::WaitForReadyAsync() { return WaitForClients(); }

void Instance::TriggerLoginEvent() { _onLogin.Invoke(); }
void Instance::TriggerLogoutEvent() { _onLogout.Invoke(); }

void Instance::ResetForTests() {
    _onReady.Clear();
    _onLogin.Clear();
    _onLogout.Clear();
    _internalReady = false;
    _blockProvider = false;
    UserProvider.reset();
    // Both base classes have a flag of this name, so each is reached through its own class.
    ManagerBase<Instance>::_wantsToQuit = false;
    SafeSingleton<Instance>::_wantsToQuit = false;
    _instance.reset();
}

void Instance::Setup() {
    if (WasInitialized()) return;
    // Checked before the choice is locked, so a provider can still be selected after this throw.
    if (!UserProvider) throw std::logic_error("User Provider is not setup");
    _blockProvider = true;
    // The rest completes asynchronously; errors end it in the log.
    (void)CompleteSetup(eng::Ref<Instance>(this), UserProvider);
}

// Finishes set-up once the provider has started. A false Init result is turned into an exception
// so that it ends in the same log as thrown errors, with _internalReady still false.
eng::Task<void> Instance::CompleteSetup(eng::Ref<Instance> self, std::shared_ptr<IUserProvider> provider) {
    try {
        // Polled, not awaited: a task that never ends (the run stops first) would keep this
        // frame as its continuation, and nothing would ever free it. A frame waiting on a
        // timer is freed with the world.
        eng::Task<bool> init = provider->Init();
        while (!init.IsCompleted()) co_await eng::Delay{0};
        const bool ok = init.Result();
        if (!ok) throw std::logic_error("User Provider could not be initialized");
        // The manager may have been destroyed during the wait; in that case readiness is not
        // announced.
        if (!self) co_return;
        // The base set-up runs before the handlers, so they run after the manager's own start is
        // done.
        self->BaseSetup();
        _onReady.Invoke();
        // Ready handlers run once and are then dropped; after this, AddOnReady runs new ones
        // directly.
        _onReady.Clear();
        _internalReady = true;
    } catch (const std::exception& e) {
        eng::Debug::LogException(e.what());
    }
}

void UserProvider::UsePlayerPrefs() {
    Provider = "PlayerPrefs";
    Providers::Provider = "PlayerPrefs";
    Instance::SetUserProvider(std::make_shared<PlayerPrefs_UserProvider>());
}

// ---------------------------------------------------------------- Connection, Events

int Connection::AddOnReady(HandlerList::Handler handler) {
    // After readiness the handler runs inside this call and is not stored. The returned 0 matches
    // no entry, so passing it to RemoveOnReady does nothing.
    if (Instance::_internalReady) {
        handler();
        return 0;
    }
    return Instance::_onReady.Add(std::move(handler));
}
void Connection::RemoveOnReady(int id) { Instance::_onReady.Remove(id); }
void Connection::Connect() { Instance::Touch(); }
void Connection::Disconnect() { Instance::Destroy(); }

int Events::AddOnLogin(HandlerList::Handler handler) {
    // Unlike a ready handler, a login handler stays registered even when it runs at once, because
    // later logins must reach it too.
    const int id = Instance::_onLogin.Add(handler);
    if (User::IsLoggedIn()) handler();
    return id;
}
void Events::RemoveOnLogin(int id) { Instance::_onLogin.Remove(id); }
int Events::AddOnLogout(HandlerList::Handler handler) { return Instance::_onLogout.Add(std::move(handler)); }
void Events::RemoveOnLogout(int id) { Instance::_onLogout.Remove(id); }

// ---------------------------------------------------------------- User

namespace {
// Returns a plain pointer without ownership; it is null until a provider is selected.
IUserProvider* Provider() { return Instance::Provider().get(); }

// Forwarding to a missing provider is a programming error: the boot selects one first.
IUserProvider& RequireProvider() {
    if (!Provider()) throw std::logic_error("User Provider is not setup");
    return *Provider();
}

// Tells two cases apart: no provider gives null, which callers report as false, while a provider
// of another type throws. The throw is explicit because a pointer dynamic_cast only yields null.
PlayerPrefs_UserProvider* LocalProvider() {
    IUserProvider* p = Provider();
    if (!p) return nullptr;
    auto* local = dynamic_cast<PlayerPrefs_UserProvider*>(p);
    if (!local) throw std::bad_cast();
    return local;
}
} // namespace

// The two queries work without a provider, giving false and an empty profile. The forwarding calls
// below throw std::logic_error instead, directly from the call since they are not coroutines.
bool User::IsLoggedIn() { return Provider() && Provider()->IsLoggedIn(); }
UserProfile User::CurrentUser() { return Provider() ? Provider()->CurrentUser() : UserProfile{}; }
eng::Task<bool> User::SetRawData(std::string json) { return RequireProvider().SetRawData(std::move(json)); }
eng::Task<void> User::Logout() { return RequireProvider().Logout(); }
eng::Task<UserInfo> User::GetUserInfo(std::string userId) { return RequireProvider().GetUserInfo(std::move(userId)); }
eng::Task<UserMeta> User::GetUserMeta(std::string userId) { return RequireProvider().GetUserMeta(std::move(userId)); }
eng::Task<bool> User::SetRawDataFor(std::string userId, std::string dataJson) {
    return RequireProvider().SetRawDataFor(std::move(userId), std::move(dataJson));
}
eng::Task<void> User::Refresh() { return RequireProvider().Refresh(); }

bool Login::PlayerPrefs() {
    PlayerPrefs_UserProvider* local = LocalProvider();
    if (!local) return false;
    local->Login();
    // Login() returns nothing, so the outcome is read from the provider's state.
    return local->IsLoggedIn();
}

eng::Task<bool> Login::Email(const std::string& email, const std::string& password) {
    // The two parts travel as one token: "ann" and "pw" become "ann--**--**--pw". Link::Email
    // builds the same form, and the two must stay alike for a linked account to be matched.
    return RequireProvider().LinkLogin(Providers::Email, email + Providers::Separator + password);
}

bool Register::PlayerPrefs() {
    PlayerPrefs_UserProvider* local = LocalProvider();
    if (!local) return false;
    // This replaces any stored user, not only a missing one.
    local->Register();
    return local->IsLoggedIn();
}

eng::Task<bool> Link::Email(const std::string& email, const std::string& password) {
    return RequireProvider().Link(Providers::Email, email + Providers::Separator + password);
}

// ---------------------------------------------------------------- optional services

namespace {

// Casts sideways from IUserProvider to the service interface. A null provider also casts to null,
// so having no provider and lacking the service raise the same error. The reference does not own
// the provider.
template <class Service>
Service& RequireService(const char* name) {
    auto* s = dynamic_cast<Service*>(Provider());
    if (!s) throw NotImplementedError(std::string(name) + " is not supported by the UserProvider");
    return *s;
}

// Empty when no provider is selected; the overloads that take a user id reject an empty one.
std::string CurrentId() { return User::CurrentUser().UserId; }

// Gives a finished "no list" answer, distinct from an existing but empty list, so that plain
// functions can return a task without being coroutines.
template <class T>
eng::Task<std::optional<std::vector<T>>> NoList() {
    co_return std::nullopt;
}
eng::Task<bool> Answer(bool v) { co_return v; }

} // namespace

namespace Inventory {

eng::Task<std::optional<std::vector<InventoryItem>>> Inventory::GetItems() {
    // The login check comes before the service lookup, so a logged-out caller gets no list even if
    // the provider lacks the service. The other overloads without a user id follow the same order.
    if (!User::IsLoggedIn()) return NoList<InventoryItem>();
    return GetItems(CurrentId());
}
eng::Task<std::optional<std::vector<InventoryItem>>> Inventory::GetItems(std::string userId) {
    // The service is looked up before the id is checked, so an unsupported service throws even for
    // an empty id.
    auto& s = RequireService<IInventory>("Inventory");
    if (userId.empty()) return NoList<InventoryItem>();
    return s.GetInventory(std::move(userId));
}
eng::Task<bool> Inventory::AddItem(InventoryItem item) {
    if (!User::IsLoggedIn()) return Answer(false);
    return AddItem(CurrentId(), std::move(item));
}
// Parameters are taken by value because the coroutine uses them after its co_await, when a
// caller's own strings might be gone.
eng::Task<bool> Inventory::AddItem(std::string userId, InventoryItem item) {
    auto& s = RequireService<IInventory>("Inventory");
    if (userId.empty() || item.ID.empty() || item.Amount <= 0) co_return false;
    auto items = (co_await s.GetInventory(userId)).value_or(std::vector<InventoryItem>{});
    bool found = false;
    // Amounts merge by ID: adding 2 to a stored 3 saves 5, and an ID not yet in the list gets its
    // own entry.
    for (auto& i : items)
        if (i.ID == item.ID) {
            i.Amount += item.Amount;
            found = true;
            break;
        }
    if (!found) items.push_back(item);
    co_return co_await s.SaveInventory(userId, items);
}
eng::Task<bool> Inventory::RemoveItem(InventoryItem item) {
    if (!User::IsLoggedIn()) return Answer(false);
    return RemoveItem(CurrentId(), std::move(item));
}
eng::Task<bool> Inventory::RemoveItem(std::string userId, InventoryItem item) {
    auto& s = RequireService<IInventory>("Inventory");
    if (userId.empty() || item.ID.empty() || item.Amount <= 0) co_return false;
    auto items = (co_await s.GetInventory(userId)).value_or(std::vector<InventoryItem>{});
    auto it = std::find_if(items.begin(), items.end(), [&](const InventoryItem& i) { return i.ID == item.ID; });
    if (it == items.end()) co_return false;
    const int32_t left = it->Amount - item.Amount;
    // Removal is all or nothing: taking 6 from 5 fails and saves nothing, taking 5 from 5 drops
    // the entry, and taking 2 from 5 leaves 3.
    if (left < 0) co_return false;
    if (left == 0) items.erase(it);
    else it->Amount = left;
    co_return co_await s.SaveInventory(userId, items);
}

} // namespace Inventory

namespace Friends {

eng::Task<std::optional<std::vector<std::string>>> Friends::GetFriends() {
    if (!User::IsLoggedIn()) return NoList<std::string>();
    return GetFriends(CurrentId());
}
eng::Task<std::optional<std::vector<std::string>>> Friends::GetFriends(std::string userId) {
    auto& s = RequireService<IFriends>("Friends");
    if (userId.empty()) return NoList<std::string>();
    return s.GetFriends(std::move(userId));
}
eng::Task<bool> Friends::AddFriend(std::string friendId) {
    if (!User::IsLoggedIn()) return Answer(false);
    return AddFriend(CurrentId(), std::move(friendId));
}
// Friendship is stored on both sides, the user's list first. Each side is written only if the
// entry is missing, so repeating a call whose second save failed completes it without duplicates.
eng::Task<bool> Friends::AddFriend(std::string userId, std::string friendId) {
    auto& s = RequireService<IFriends>("Friends");
    if (userId.empty() || friendId.empty()) co_return false;
    auto mine = (co_await s.GetFriends(userId)).value_or(std::vector<std::string>{});
    if (std::find(mine.begin(), mine.end(), friendId) == mine.end()) {
        mine.push_back(friendId);
        // If this save fails, the friend's list is left untouched.
        if (!co_await s.SaveFriends(userId, mine)) co_return false;
    }
    auto theirs = (co_await s.GetFriends(friendId)).value_or(std::vector<std::string>{});
    if (std::find(theirs.begin(), theirs.end(), userId) != theirs.end()) co_return true;
    theirs.push_back(userId);
    co_return co_await s.SaveFriends(friendId, theirs);
}
eng::Task<bool> Friends::RemoveFriend(std::string friendId) {
    if (!User::IsLoggedIn()) return Answer(false);
    return RemoveFriend(CurrentId(), std::move(friendId));
}
// Mirrors AddFriend: it removes the entry from each list that has it. Removing someone who is in
// neither list returns true without saving.
eng::Task<bool> Friends::RemoveFriend(std::string userId, std::string friendId) {
    auto& s = RequireService<IFriends>("Friends");
    if (userId.empty() || friendId.empty()) co_return false;
    auto mine = (co_await s.GetFriends(userId)).value_or(std::vector<std::string>{});
    if (auto it = std::find(mine.begin(), mine.end(), friendId); it != mine.end()) {
        mine.erase(it);
        if (!co_await s.SaveFriends(userId, mine)) co_return false;
    }
    auto theirs = (co_await s.GetFriends(friendId)).value_or(std::vector<std::string>{});
    auto it = std::find(theirs.begin(), theirs.end(), userId);
    if (it == theirs.end()) co_return true;
    theirs.erase(it);
    co_return co_await s.SaveFriends(friendId, theirs);
}

} // namespace Friends

namespace Alerts {

eng::Task<std::optional<std::vector<Alert>>> Alerts::GetAlerts() {
    if (!User::IsLoggedIn()) return NoList<Alert>();
    return GetAlerts(CurrentId());
}
eng::Task<std::optional<std::vector<Alert>>> Alerts::GetAlerts(std::string userId) {
    auto& s = RequireService<IAlerts>("Alerts");
    if (userId.empty()) return NoList<Alert>();
    return s.GetAlerts(std::move(userId));
}
eng::Task<bool> Alerts::AddAlert(Alert item) {
    if (!User::IsLoggedIn()) return Answer(false);
    return AddAlert(CurrentId(), std::move(item));
}
eng::Task<bool> Alerts::AddAlert(std::string userId, Alert item) {
    auto& s = RequireService<IAlerts>("Alerts");
    if (userId.empty() || item.Key.empty() || item.Data.empty()) co_return false;
    // The sender and time are set here, replacing whatever the caller put in those fields.
    item.Orgin = CurrentId();
    item.Time = eng::Clock::Now().Format("yyyyMMddHHmmssfff");
    auto alerts = (co_await s.GetAlerts(userId)).value_or(std::vector<Alert>{});
    alerts.push_back(item);
    co_return co_await s.SaveAlerts(userId, alerts);
}
eng::Task<bool> Alerts::RemoveAlert(Alert item) {
    if (!User::IsLoggedIn()) return Answer(false);
    return RemoveAlert(CurrentId(), std::move(item));
}
// The alert must match a stored one in all four fields, including Time, so pass one obtained from
// GetAlerts rather than one built by hand.
eng::Task<bool> Alerts::RemoveAlert(std::string userId, Alert item) {
    auto& s = RequireService<IAlerts>("Alerts");
    if (userId.empty() || item.Orgin.empty() || item.Key.empty()) co_return false;
    auto alerts = (co_await s.GetAlerts(userId)).value_or(std::vector<Alert>{});
    auto it = std::find(alerts.begin(), alerts.end(), item);
    if (it == alerts.end()) co_return false;
    // Only the first match is removed, so an identical second alert stays.
    alerts.erase(it);
    co_return co_await s.SaveAlerts(userId, alerts);
}

} // namespace Alerts

} // namespace Tessary::UserSystem
