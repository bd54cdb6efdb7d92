// Placeholder: the static bundle server arrives with the network work.
int main() { return 0; }
