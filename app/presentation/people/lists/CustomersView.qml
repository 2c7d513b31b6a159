import Zelmora

// The customer list (PeopleListView told its kind).
PeopleListView {
    kind: "customer"
}
