// Linked with one whole layer of the core and the layers below it: the link succeeds only
// while that layer calls nothing above it.
int main() { return 0; }
